#ifndef TINDRAL_PLATFORM_INTERNAL_PROCESS_END_H_
#define TINDRAL_PLATFORM_INTERNAL_PROCESS_END_H_

#include <string_view>

// The OS-specific pieces of fatal(), implemented once in posix/ and win32/.
namespace tindral::platform::internal {

// True on the process's first thread.
bool is_main_thread();

// Writes `text` to standard error unbuffered, retrying short writes; errors
// are ignored because nothing could report them.
void write_to_stderr(std::string_view text);

// Ends the process at once: no unwinding, no exit handlers, no flushing.
[[noreturn]] void end_process_now();

}  // namespace tindral::platform::internal

#endif  // TINDRAL_PLATFORM_INTERNAL_PROCESS_END_H_
