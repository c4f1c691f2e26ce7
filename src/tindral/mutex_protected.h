#ifndef TINDRAL_TINDRAL_MUTEX_PROTECTED_H_
#define TINDRAL_TINDRAL_MUTEX_PROTECTED_H_

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tindral {

// A value that code can reach only while holding its mutex, so that a
// forgotten lock does not compile. The mutex is held for the duration of the
// callback and never longer.
template <typename T>
class MutexProtected {
 public:
  template <typename... Args>
  explicit MutexProtected(Args&&... args) : value_(std::forward<Args>(args)...) {}
  MutexProtected(const MutexProtected&) = delete;
  MutexProtected& operator=(const MutexProtected&) = delete;

  // Takes the mutex for the duration of `f`.
  template <typename F>
  decltype(auto) with_locked(F&& f) {
    std::lock_guard guard(mutex_);
    return std::forward<F>(f)(value_);
  }

  // Takes the mutex, waits on `condition` (releasing the mutex meanwhile)
  // until `ready(value)` holds, then runs `f(value)` before releasing it.
  // Whoever changes what `ready` reads notifies `condition` afterwards.
  template <typename Ready, typename F>
  decltype(auto) with_locked_when(std::condition_variable& condition, Ready&& ready, F&& f) {
    std::unique_lock guard(mutex_);
    condition.wait(guard, [&] { return ready(std::as_const(value_)); });
    return std::forward<F>(f)(value_);
  }

 private:
  std::mutex mutex_;
  T value_;
};

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_MUTEX_PROTECTED_H_
