#ifndef TINDRAL_TINDRAL_PATH_ORDER_H_
#define TINDRAL_TINDRAL_PATH_ORDER_H_

#include <compare>
#include <string_view>

#include "platform/path_style.h"

namespace tindral {

// Path order, component by component: prefixes, root, ".", "..", then names by
// code point (WTF-8 bytes), fewer components first. Paths that compare equal
// are the same index key.
std::strong_ordering compare_paths(std::string_view a, std::string_view b, platform::PathStyle style);

// True when path order of `path` against another such path is plain byte
// order with the separator ranked below every other byte: a root and then
// ordinary names, each after one separator ("/a/b", or "C:\a\b" on
// Windows). Then no component is empty, ".", ".." or a prefix other than the
// drive, whose letter alone compares without regard to case. Most walked
// paths are plain, and their order then needs no parsing.
bool is_plain_path(std::string_view path, platform::PathStyle style);

// Path order of two plain paths: the same answer as compare_paths(a, b) < 0.
// REQUIRES: is_plain_path(a, style) && is_plain_path(b, style).
bool plain_path_less(std::string_view a, std::string_view b, platform::PathStyle style);

inline bool path_less(std::string_view a, std::string_view b,
                      platform::PathStyle style = platform::kNativePathStyle) {
  return compare_paths(a, b, style) < 0;
}

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PATH_ORDER_H_
