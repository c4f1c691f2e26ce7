#ifndef TINDRAL_BASE_RW_PROTECTED_H_
#define TINDRAL_BASE_RW_PROTECTED_H_

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

namespace tindral {

// A reader-writer lock that prefers writers: once a writer waits, no new
// reader gets in, so a search that starts while a scan waits to insert sees
// that scan's records. (std::shared_mutex on glibc lets readers overtake a
// waiting writer for as long as readers keep coming.)
class WriterPreferringLock {
 public:
  void lock_shared() {
    std::unique_lock guard(state_mutex_);
    ++readers_blocked_;
    readers_may_enter_.wait(guard, [&] { return !writer_active_ && writers_waiting_ == 0; });
    --readers_blocked_;
    ++readers_active_;
  }

  void unlock_shared() {
    std::unique_lock guard(state_mutex_);
    if (--readers_active_ == 0 && writers_waiting_ > 0) writer_may_enter_.notify_one();
  }

  void lock() {
    std::unique_lock guard(state_mutex_);
    ++writers_waiting_;
    writer_may_enter_.wait(guard, [&] { return !writer_active_ && readers_active_ == 0; });
    --writers_waiting_;
    writer_active_ = true;
  }

  void unlock() {
    std::unique_lock guard(state_mutex_);
    writer_active_ = false;
    if (writers_waiting_ > 0) {
      writer_may_enter_.notify_one();
    } else {
      readers_may_enter_.notify_all();
    }
  }

  // For tests that stage a writer behind a reader: how many threads wait.
  // Each takes the state mutex briefly.
  size_t writers_waiting() const {
    std::unique_lock guard(state_mutex_);
    return writers_waiting_;
  }
  size_t readers_blocked() const {
    std::unique_lock guard(state_mutex_);
    return readers_blocked_;
  }

 private:
  // Guards the counters only; it is never held while the caller's work runs.
  mutable std::mutex state_mutex_;
  std::condition_variable readers_may_enter_;
  std::condition_variable writer_may_enter_;
  size_t readers_active_ = 0;
  size_t readers_blocked_ = 0;
  size_t writers_waiting_ = 0;
  bool writer_active_ = false;
};

// A value that code can reach only while holding its lock: shared for
// with_read_locked, exclusive for with_write_locked.
template <typename T>
class RwProtected {
 public:
  template <typename... Args>
  explicit RwProtected(Args&&... args) : value_(std::forward<Args>(args)...) {}

  // Takes the lock shared for the duration of `f`.
  template <typename F>
  decltype(auto) with_read_locked(F&& f) const {
    lock_.lock_shared();
    struct Release {
      WriterPreferringLock& lock;
      ~Release() { lock.unlock_shared(); }
    } release{lock_};
    return std::forward<F>(f)(static_cast<const T&>(value_));
  }

  // Takes the lock exclusively for the duration of `f`.
  template <typename F>
  decltype(auto) with_write_locked(F&& f) {
    lock_.lock();
    struct Release {
      WriterPreferringLock& lock;
      ~Release() { lock.unlock(); }
    } release{lock_};
    return std::forward<F>(f)(value_);
  }

  const WriterPreferringLock& lock_for_testing() const { return lock_; }

 private:
  mutable WriterPreferringLock lock_;
  T value_;
};

}  // namespace tindral

#endif  // TINDRAL_BASE_RW_PROTECTED_H_
