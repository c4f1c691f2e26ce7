#ifndef TINDRAL_SHELL_PLUGINS_MUTEX_PROTECTED_H_
#define TINDRAL_SHELL_PLUGINS_MUTEX_PROTECTED_H_

#include <mutex>
#include <utility>

namespace tindral::shell {

// A value that code can reach only while holding its mutex, inside the
// callback of with_locked: a forgotten lock does not compile. The callback
// should do bookkeeping only; nothing slow belongs under the lock.
template <typename T>
class MutexProtected {
 public:
  template <typename... Args>
  explicit MutexProtected(Args&&... args) : value_(std::forward<Args>(args)...) {}

  MutexProtected(const MutexProtected&) = delete;
  MutexProtected& operator=(const MutexProtected&) = delete;

  // Holds the mutex for the duration of `f`, which gets the value.
  template <typename F>
  decltype(auto) with_locked(F&& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  std::mutex mutex_;
  T value_;
};

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_PLUGINS_MUTEX_PROTECTED_H_
