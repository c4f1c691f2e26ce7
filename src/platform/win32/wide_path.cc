/*
 * Converts paths between the program's WTF-8 byte strings and the UTF-16 wide strings that W calls
 * take, copying units one to one.
 */
#include "platform/win32/wide_path.h"

#include "platform/wtf8.h"

namespace tindral::platform::internal {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide strings are UTF-16");

Result<std::wstring> wide_path(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) {
    return Error::plain("nul byte found in provided data");
  }
  // Ill-formed bytes become U+FFFD units, not an error.
  const std::u16string units = utf16_from_wtf8(path);
  return std::wstring(units.begin(), units.end());
}

std::string from_wide(std::wstring_view text) {
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.data()), text.size());
  return wtf8_from_utf16(units);
}

}  // namespace tindral::platform::internal
