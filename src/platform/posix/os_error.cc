#include "platform/os_error.h"

#include <errno.h>
#include <string.h>

#include <string>

namespace tindral::platform {

Error os_error(int64_t code) {
  char buffer[256];
  // The GNU strerror_r returns its text, which need not be in `buffer`.
  const char* message = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
  std::string text = message != nullptr ? message : "Unknown error";
  text += " (os error " + std::to_string(code) + ")";
  return Error{std::move(text), code};
}

Error last_os_error() { return os_error(errno); }

}  // namespace tindral::platform
