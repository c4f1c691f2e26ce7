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

// Whether `name` keeps a path plain when it is put after the separator that
// ends a folder's plain path: is_plain_path(folder + "x") and
// is_plain_name(name) give is_plain_path(folder + name), and for a non-empty
// name without a separator (a listed name) the converse holds too. A walk
// checks each folder once and each name alone.
bool is_plain_name(std::string_view name, platform::PathStyle style);

// Path order of two plain paths: the same answer as compare_paths(a, b) < 0.
// REQUIRES: is_plain_path(a, style) && is_plain_path(b, style).
bool plain_path_less(std::string_view a, std::string_view b, platform::PathStyle style);

// Writes to `out` (path.size() bytes) the order key of a plain path: a copy
// in which each separator is a NUL byte and a drive letter upper case. No
// path holds a NUL, so the separator ranks below every other byte, and
// plain_order_key_less of two keys is plain_path_less of their paths.
// REQUIRES: is_plain_path(path, style).
void write_plain_order_key(std::string_view path, platform::PathStyle style, char* out);

// Byte order of two order keys, a key that begins the other first.
inline bool plain_order_key_less(std::string_view a, std::string_view b) { return a < b; }

inline bool path_less(std::string_view a, std::string_view b,
                      platform::PathStyle style = platform::kNativePathStyle) {
  return compare_paths(a, b, style) < 0;
}

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PATH_ORDER_H_
