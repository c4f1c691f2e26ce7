#ifndef TINDRAL_PLATFORM_POSIX_C_PATH_H_
#define TINDRAL_PLATFORM_POSIX_C_PATH_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace tindral::platform::internal {

// `path` as a NUL-terminated string for a system call. A path that holds a NUL
// itself is refused: the call would silently act on a shorter path.
inline Result<std::string> c_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return Error::plain("nul byte found in provided data");
  }
  return std::string(path);
}

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_POSIX_C_PATH_H_
