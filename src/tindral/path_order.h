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

inline bool path_less(std::string_view a, std::string_view b,
                      platform::PathStyle style = platform::kNativePathStyle) {
  return compare_paths(a, b, style) < 0;
}

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PATH_ORDER_H_
