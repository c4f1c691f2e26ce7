#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <utility>

#include "platform/fatal.h"
#include "platform/os_error.h"
#include "platform/system.h"

namespace tindral::platform {

class Thread::Impl {
 public:
  explicit Impl(pthread_t handle) : handle_(handle) {}
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    if (!joined_) pthread_detach(handle_);
  }

  void join() {
    if (joined_) return;
    const int rc = pthread_join(handle_, nullptr);
    if (rc != 0) fatal("failed to join a thread: " + os_error(rc).text);
    joined_ = true;
  }

 private:
  pthread_t handle_;
  bool joined_ = false;
};

namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

// noexcept: an exception escaping the body ends in the terminate handler, and
// so in fatal, rather than unwinding into the C library.
void* thread_main(void* arg) noexcept {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  set_current_thread_name(start->name);
  // The kernel keeps 15 bytes of a name; debuggers and ps show it.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  start->body();
  return nullptr;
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
  pthread_attr_t attr;
  int rc = pthread_attr_init(&attr);
  if (rc != 0) return os_error(rc);
  // Linux stacks are reserved address space, committed page by page as used.
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t size = stack_size < static_cast<size_t>(PTHREAD_STACK_MIN) ? PTHREAD_STACK_MIN : stack_size;
  size = (size + page - 1) / page * page;
  rc = pthread_attr_setstacksize(&attr, size);
  if (rc != 0) {
    pthread_attr_destroy(&attr);
    return os_error(rc);
  }
  auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
  pthread_t handle;
  rc = pthread_create(&handle, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return os_error(rc);
  start.release();  // owned by the new thread now
  return Thread(std::make_unique<Thread::Impl>(handle));
}

}  // namespace tindral::platform
