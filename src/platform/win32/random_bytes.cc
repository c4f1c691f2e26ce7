#include "platform/system.h"

// <windows.h> has to come before the other Windows headers.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <string>

#include "platform/fatal.h"

namespace tindral::platform {

void random_bytes(std::span<uint8_t> out) {
  while (!out.empty()) {
    const ULONG chunk = out.size() > 0x40000000 ? 0x40000000 : static_cast<ULONG>(out.size());
    const NTSTATUS status = BCryptGenRandom(nullptr, out.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      fatal("failed to read the OS random source: NTSTATUS " +
            std::to_string(static_cast<unsigned long>(status)));
    }
    out = out.subspan(chunk);
  }
}

}  // namespace tindral::platform
