/*
 * Fills a buffer from getrandom until every byte is written.
 */
#include <errno.h>
#include <sys/random.h>

#include <string>

#include "platform/fatal.h"
#include "platform/os_error.h"
#include "platform/system.h"

namespace tindral::platform {

void random_bytes(std::span<uint8_t> out) {
  while (!out.empty()) {
    // getrandom may return fewer bytes than asked; an interruption is retried and any other
    // failure is fatal.
    const ssize_t got = getrandom(out.data(), out.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      fatal("failed to read the OS random source: " + last_os_error().text);
    }
    out = out.subspan(static_cast<size_t>(got));
  }
}

}  // namespace tindral::platform
