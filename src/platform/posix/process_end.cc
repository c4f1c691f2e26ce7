/*
 * Helpers for ending the process: a main-thread test, an unbuffered write to stderr, and an
 * immediate abort.
 */
#include "platform/internal/process_end.h"

#include <errno.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

namespace tindral::platform::internal {

bool is_main_thread() { return gettid() == getpid(); }

void write_to_stderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    // A signal retries the write; any other failure drops the rest, and a short write loops on the
    // remainder.
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
}

void end_process_now() { abort(); }

}  // namespace tindral::platform::internal
