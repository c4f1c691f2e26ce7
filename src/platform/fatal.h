#ifndef TINDRAL_PLATFORM_FATAL_H_
#define TINDRAL_PLATFORM_FATAL_H_

#include <source_location>
#include <string_view>

namespace tindral::platform {

// Writes one report to standard error naming the current thread, the source
// location (file, line, column) and the message, then ends the process at once
// without unwinding: fast-fail code 7 on Windows, abort() elsewhere.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

// The name that fatal reports for the calling thread. The process's first
// thread is "main"; threads made through start_thread carry their own name.
void set_current_thread_name(std::string_view name);

// Routes the new-handler (memory exhaustion) and the terminate-handler (an
// escaped exception) into fatal. Called once, first thing in run().
void install_fatal_handlers();

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_FATAL_H_
