#ifndef TINDRAL_PLATFORM_WIN32_WIDE_PATH_H_
#define TINDRAL_PLATFORM_WIN32_WIDE_PATH_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace tindral::platform::internal {

// `path` (WTF-8) as a NUL-terminated UTF-16 string for a W function. A path
// that holds a NUL itself is refused: the call would silently act on a
// shorter path.
Result<std::wstring> wide_path(std::string_view path);

// UTF-16 from the OS (a file name, a message) as WTF-8.
std::string from_wide(std::wstring_view text);

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_WIN32_WIDE_PATH_H_
