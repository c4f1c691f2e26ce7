#ifndef TINDRAL_BASE_MUTEX_PROTECTED_H_
#define TINDRAL_BASE_MUTEX_PROTECTED_H_

#include <condition_variable>
#include <mutex>
#include <utility>

namespace tindral {

// Inside a MutexProtected callback: waits on a condition variable with the
// mutex that the callback holds, so the wait can only happen under it.
class LockedWait {
 public:
  explicit LockedWait(std::unique_lock<std::mutex>& guard) : guard_(guard) {}
  LockedWait(const LockedWait&) = delete;
  LockedWait& operator=(const LockedWait&) = delete;

  // Releases the mutex while it sleeps and holds it again when `ready()` is
  // true, as std::condition_variable::wait does.
  template <typename Ready>
  void wait(std::condition_variable& condition, Ready&& ready) {
    condition.wait(guard_, std::forward<Ready>(ready));
  }

 private:
  std::unique_lock<std::mutex>& guard_;
};

// A value that code can reach only while holding its mutex: the value is
// handed to a callback, and the mutex is held for exactly that call. Keep the
// callback short, and call nothing from it that may take another lock.
template <typename T>
class MutexProtected {
 public:
  template <typename... Args>
  explicit MutexProtected(Args&&... args) : value_(std::forward<Args>(args)...) {}
  MutexProtected(const MutexProtected&) = delete;
  MutexProtected& operator=(const MutexProtected&) = delete;

  // Takes the mutex for the duration of `f(value)`.
  template <typename F>
  decltype(auto) with_locked(F&& f) {
    std::lock_guard guard(mutex_);
    return std::forward<F>(f)(value_);
  }
  template <typename F>
  decltype(auto) with_locked(F&& f) const {
    std::lock_guard guard(mutex_);
    return std::forward<F>(f)(static_cast<const T&>(value_));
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

  // Takes the mutex for the duration of `f(value, wait)`; `wait` lets the
  // callback sleep on a condition variable with the mutex released meanwhile.
  template <typename F>
  decltype(auto) with_locked_wait(F&& f) {
    std::unique_lock guard(mutex_);
    LockedWait wait(guard);
    return std::forward<F>(f)(value_, wait);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

}  // namespace tindral

#endif  // TINDRAL_BASE_MUTEX_PROTECTED_H_
