/*
 * Reports a fatal failure and ends the process. fatal builds one report in a fixed buffer on the
 * stack, naming the thread, the source location and the message, then writes it to standard error
 * and stops without unwinding. install_fatal_handlers routes memory exhaustion and escaped
 * exceptions into fatal, so they report the same way. The reported thread name is kept per thread
 * and is set by set_current_thread_name.
 */
#include "platform/fatal.h"

#include <cstddef>
#include <exception>
#include <new>
#include <string>

#include "platform/internal/process_end.h"
#include "platform/system.h"

namespace tindral::platform {
namespace {

// Empty until set_current_thread_name; fatal then falls back to "main" or
// "<unnamed>".
thread_local std::string current_thread_name;

// A fixed buffer, so that a report needs no allocation: the new-handler
// reaches fatal when memory is already exhausted.
class ReportBuffer {
 public:
  void append(std::string_view text) {
    // Copies only what still fits, so a longer text is cut at the buffer's end instead of
    // overflowing it.
    const size_t n = text.size() < sizeof(data_) - size_ ? text.size() : sizeof(data_) - size_;
    text.copy(data_ + size_, n);
    size_ += n;
  }
  void append_number(unsigned long value) {
    char digits[24];
    // The digits come out lowest first and are appended in reverse: 405 yields '5', '0', '4' and
    // is written as "405". The do-while makes 0 still give "0".
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n > 0) append(std::string_view(&digits[--n], 1));
  }
  size_t room() const { return sizeof(data_) - size_; }
  std::string_view text() const { return std::string_view(data_, size_); }

 private:
  char data_[4096];
  size_t size_ = 0;
};

[[noreturn]] void on_terminate() {
  std::string message = "terminate called";
  // In a terminate handler, current_exception yields the exception that escaped, if there is one;
  // rethrowing it lets its what() be read.
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      message = std::string("uncaught exception: ") + e.what();
    } catch (...) {
      message = "uncaught exception of unknown type";
    }
  }
  fatal(message);
}

void on_out_of_memory() { fatal("memory allocation failed"); }

}  // namespace

void fatal(std::string_view message, std::source_location where) {
  ReportBuffer report;
  report.append("thread '");
  if (!current_thread_name.empty()) {
    report.append(current_thread_name);
  } else {
    report.append(internal::is_main_thread() ? "main" : "<unnamed>");
  }
  report.append("' failed at ");
  report.append(where.file_name());
  report.append(":");
  report.append_number(where.line());
  report.append(":");
  report.append_number(where.column());
  report.append(":\n");
  // A message too long for the remaining room is written in a separate call after the header, so
  // it is never cut.
  if (message.size() < report.room()) {
    report.append(message);
    report.append("\n");
    internal::write_to_stderr(report.text());
  } else {
    internal::write_to_stderr(report.text());
    internal::write_to_stderr(message);
    internal::write_to_stderr("\n");
  }
  internal::end_process_now();
}

void set_current_thread_name(std::string_view name) { current_thread_name.assign(name); }

void install_fatal_handlers() {
  std::set_new_handler(on_out_of_memory);
  std::set_terminate(on_terminate);
}

}  // namespace tindral::platform

namespace tindral::platform {

bool is_main_thread() { return internal::is_main_thread(); }

}  // namespace tindral::platform
