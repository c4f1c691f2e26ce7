#ifndef TINDRAL_PLATFORM_SYSTEM_H_
#define TINDRAL_PLATFORM_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"

namespace tindral::platform {

// True on the process's first thread, the one main() runs on.
bool is_main_thread();

// Fills `out` from the OS's random source. A failure is fatal.
void random_bytes(std::span<uint8_t> out);

// A broken-down local date-time.
struct CivilTime {
  int64_t year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..60
};

// `unix_seconds` (floored seconds since 1970-01-01 UTC) in local time by the
// OS's zone rules. Windows uses the rules for the instant's UTC year clamped to
// 1601..30827; Linux uses localtime_r. Fails when the OS gives no usable rules.
Result<CivilTime> to_local_time(int64_t unix_seconds);

// Reads the OS's local time-zone rules again, as to_local_time does on every
// call, so that to_local_time_as_read sees a zone changed since the last
// read. A caller that dates many instants reads once and converts each:
// on Linux the read consults TZ and may stat the zone file.
void read_local_time_zone();

// to_local_time by the rules the last read found (on Windows, where the rules
// are asked per instant's year anyway, the same as to_local_time). Safe to
// call from many threads at once.
Result<CivilTime> to_local_time_as_read(int64_t unix_seconds);

// A thread started by start_thread; join() once before it is destroyed.
class Thread {
 public:
  class Impl;
  explicit Thread(std::unique_ptr<Impl> impl);
  Thread(Thread&&) noexcept;
  Thread& operator=(Thread&&) noexcept;
  ~Thread();
  void join();

 private:
  std::unique_ptr<Impl> impl_;
};

// A hint that the freshly allocated buffer [data, data + bytes), about to be
// filled at once, be backed by large pages: tens of megabytes then cost a few
// page faults instead of thousands. Does nothing for small buffers, or where
// the OS offers no such hint to an unprivileged process (Windows).
void advise_large_pages(void* data, size_t bytes);

// Makes the pages of the buffer [data, data + bytes) present and writable at
// once, as a first write to each would, where the OS offers that (Linux 5.14
// and later); elsewhere does nothing. Threads that each take a share of a
// large fresh buffer so fault it in side by side, rather than the one thread
// that then fills it faulting in every page.
void populate_pages(void* data, size_t bytes);

// Starts `body` on a new thread whose stack of `stack_size` bytes is reserved,
// not committed. The thread carries `name` in fatal reports.
Result<Thread> start_thread(std::string name, size_t stack_size, std::function<void()> body);

}  // namespace tindral::platform

#endif  // TINDRAL_PLATFORM_SYSTEM_H_
