#ifndef TINDRAL_PLATFORM_OS_ERROR_H_
#define TINDRAL_PLATFORM_OS_ERROR_H_

#include <cstdint>

#include "base/result.h"

namespace tindral::platform {

// The one place that turns an OS error code (errno, GetLastError()) into our
// Error: the system's message, " (os error ", the code, ")".
Error os_error(int64_t code);

// os_error of the calling thread's last error (errno or GetLastError()).
Error last_os_error();

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_OS_ERROR_H_
