#include "platform/internal/process_end.h"

#include <windows.h>

namespace tindral::platform::internal {
namespace {

// Static initialisation runs on the process's first thread, before main.
const DWORD main_thread_id = GetCurrentThreadId();

}  // namespace

bool is_main_thread() { return GetCurrentThreadId() == main_thread_id; }

void write_to_stderr(std::string_view text) {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD written = 0;
    const DWORD chunk = text.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(text.size());
    if (!WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
    text.remove_prefix(written);
  }
}

void end_process_now() {
  // The fast-fail request (interrupt 0x29, code in RCX): the process ends at
  // once with no handler, unwinding or exit routine run. FAST_FAIL_FATAL_APP_EXIT.
  __asm__ volatile("int $0x29" : : "c"(7) : "memory");
  // Not reached on Windows; a system without fast-fail support ends the same way.
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_unreachable();
}

}  // namespace tindral::platform::internal
