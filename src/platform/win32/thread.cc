#include "platform/system.h"

// <windows.h> has to come before the other Windows headers.
// clang-format off
#include <windows.h>
#include <process.h>
// clang-format on

#include <utility>

#include "platform/fatal.h"
#include "platform/os_error.h"

namespace tindral::platform {

class Thread::Impl {
 public:
  explicit Impl(HANDLE handle) : handle_(handle) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (handle_ != nullptr) CloseHandle(handle_);
  }

  void join() {
    if (handle_ == nullptr) return;
    if (WaitForSingleObject(handle_, INFINITE) != WAIT_OBJECT_0) {
      fatal("failed to join a thread: " + last_os_error().text);
    }
    CloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HANDLE handle_;
};

namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

// noexcept: an exception escaping the body ends in the terminate handler, and
// so in fatal, rather than unwinding into the C runtime.
unsigned __stdcall thread_main(void* arg) noexcept {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  set_current_thread_name(start->name);
  start->body();
  return 0;
}

}  // namespace

Thread::Thread(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Thread::Thread(Thread&&) noexcept = default;
Thread& Thread::operator=(Thread&&) noexcept = default;
Thread::~Thread() = default;

void Thread::join() {
  if (impl_) impl_->join();
}

Result<Thread> start_thread(std::string name, size_t stack_size, std::function<void()> body) {
  auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
  // _beginthreadex rather than CreateThread, so that the C runtime sets up its
  // per-thread state. The size reserves address space; pages commit on use.
  const uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_size), thread_main,
                                          start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) return os_error(static_cast<int64_t>(_doserrno != 0 ? _doserrno : GetLastError()));
  start.release();  // owned by the new thread now
  return Thread(std::make_unique<Thread::Impl>(reinterpret_cast<HANDLE>(handle)));
}

}  // namespace tindral::platform
