#ifndef TINDRAL_TINDRAL_PATH_PREFIX_H_
#define TINDRAL_TINDRAL_PATH_PREFIX_H_

#include <cstddef>
#include <string_view>

#include "platform/path_style.h"

namespace tindral {

// The prefix that a Windows path may begin with. POSIX paths have none.
enum class PrefixKind {
  kNone,
  kVerbatimName,   // \\?\name
  kVerbatimUnc,    // \\?\UNC\server\share
  kVerbatimDrive,  // \\?\C:
  kDevice,         // \\.\name
  kUnc,            // \\server\share
  kDrive,          // C:
};

struct PathPrefix {
  PrefixKind kind = PrefixKind::kNone;
  size_t length = 0;  // bytes of the path that the prefix covers
  // Server (or name) and share, as views into the path; empty when absent.
  std::string_view first;
  std::string_view second;

  bool verbatim() const {
    return kind == PrefixKind::kVerbatimName || kind == PrefixKind::kVerbatimUnc ||
           kind == PrefixKind::kVerbatimDrive;
  }
};

PathPrefix parse_path_prefix(std::string_view path, platform::PathStyle style);

// Whether `c` separates components after a prefix of the given kind: "/"
// only on POSIX, "\" and "/" on Windows, "\" alone after a verbatim prefix.
inline bool is_path_separator(char c, platform::PathStyle style, bool verbatim = false) {
  if (style == platform::PathStyle::kPosix) return c == '/';
  return c == '\\' || (!verbatim && c == '/');
}

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PATH_PREFIX_H_
