/*
 * Turns a Windows error code into an Error that holds the code and the system's message, trimmed
 * and suffixed with "(os error N)". last_os_error does this for the calling thread's last error.
 */
#include "platform/os_error.h"

#include <windows.h>

#include <string>

#include "platform/win32/wide_path.h"
#include "platform/wtf8.h"

namespace tindral::platform {

Error os_error(int64_t code) {
  wchar_t buffer[1024];
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), /*dwLanguageId=*/0, buffer, ARRAYSIZE(buffer), nullptr);
  std::string text;
  // When the system has no message for the code, the text becomes "Unknown error (os error N)".
  if (length == 0) {
    text = "Unknown error";
  } else {
    // System messages end in a line break; the sentence's own full stop stays.
    std::wstring_view message(buffer, length);
    while (!message.empty() &&
           (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
      message.remove_suffix(1);
    }
    // wtf8_lossy replaces each unpaired surrogate in the message with U+FFFD, so the text is valid
    // UTF-8.
    text = wtf8_lossy(internal::from_wide(message));
  }
  text += " (os error " + std::to_string(code) + ")";
  return Error{std::move(text), code};
}

Error last_os_error() { return os_error(static_cast<int64_t>(GetLastError())); }

}  // namespace tindral::platform
