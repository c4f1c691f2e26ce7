#ifndef TINDRAL_SHELL_TASK_RUNTIME_H_
#define TINDRAL_SHELL_TASK_RUNTIME_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "base/mutex_protected.h"
#include "base/unique_function.h"
#include "platform/system.h"

namespace tindral::shell {

// A unit of work for the runtime. It owns what it needs; nobody waits for it.
using Task = UniqueFunction<void()>;

// The asynchronous task runtime: a pool of worker threads that run detached
// tasks, and a separate pool for blocking work, so that a task can hand a
// blocking call over and have its continuation run on a worker once the call
// is done. The worker is free meanwhile.
class TaskRuntime {
 public:
  // `workers` threads (0: one per logical processor) start at once; blocking
  // threads are started as blocking work arrives, up to `max_blocking_threads`,
  // and are kept for later work.
  explicit TaskRuntime(size_t workers = 0, size_t max_blocking_threads = 512);
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;
  // Shuts down and joins every thread.
  ~TaskRuntime();

  // The process's runtime, created on first use and never torn down.
  static TaskRuntime& global();

  // Queues `task` for a worker. After shutdown the task is dropped unrun.
  // Takes the worker queue's lock.
  void spawn(Task task);

  // Runs `job` on the blocking pool, then `continuation` with its result on a
  // worker. When the result cannot be delivered (the runtime shut down first),
  // `continuation` receives nullopt, on whichever thread dropped the work.
  // Takes the blocking queue's lock, then (separately) the worker queue's.
  template <typename T>
  void spawn_blocking(UniqueFunction<T()> job, UniqueFunction<void(std::optional<T>)> continuation);

  // Stops both pools: queued work is dropped (continuations of blocking work
  // are told), running work finishes, and threads end. Later work is dropped.
  // Takes each queue's lock in turn, never both.
  void shutdown();

  size_t worker_count() const { return worker_count_; }

 private:
  template <typename T>
  class Delivery;

  // Takes the blocking queue's lock.
  void submit_blocking(Task job);
  void worker_loop();
  void blocking_loop();

  const size_t worker_count_;
  const size_t max_blocking_threads_;

  struct WorkerQueue {
    std::deque<Task> tasks;
    bool stopping = false;
  };
  MutexProtected<WorkerQueue> worker_queue_;
  std::condition_variable worker_wake_;
  std::vector<platform::Thread> workers_;

  struct BlockingPool {
    std::deque<Task> jobs;
    bool stopping = false;
    size_t idle = 0;
    std::vector<platform::Thread> threads;
  };
  MutexProtected<BlockingPool> blocking_pool_;
  std::condition_variable blocking_wake_;
};

// Hands a detached task to the process's runtime, which is created on the
// first call. Any thread; takes the worker queue's lock.
void spawn_task(Task task);

// Hands blocking work to the process's runtime; see TaskRuntime::spawn_blocking.
template <typename T>
void spawn_blocking(UniqueFunction<T()> job, UniqueFunction<void(std::optional<T>)> continuation) {
  TaskRuntime::global().spawn_blocking<T>(std::move(job), std::move(continuation));
}

// Hands the continuation its result exactly once: the value when the work ran
// and its result reached a worker, nullopt when the work or its result was
// dropped on the way.
template <typename T>
class TaskRuntime::Delivery {
 public:
  explicit Delivery(UniqueFunction<void(std::optional<T>)> continuation)
      : continuation_(std::move(continuation)) {}
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  ~Delivery() {
    if (!delivered_) continuation_(std::nullopt);
  }

  void deliver(T value) {
    delivered_ = true;
    continuation_(std::optional<T>(std::move(value)));
  }

 private:
  UniqueFunction<void(std::optional<T>)> continuation_;
  bool delivered_ = false;
};

template <typename T>
void TaskRuntime::spawn_blocking(UniqueFunction<T()> job,
                                 UniqueFunction<void(std::optional<T>)> continuation) {
  auto delivery = std::make_unique<Delivery<T>>(std::move(continuation));
  submit_blocking([this, job = std::move(job), delivery = std::move(delivery)]() mutable {
    T value = job();
    spawn([value = std::move(value), delivery = std::move(delivery)]() mutable {
      delivery->deliver(std::move(value));
    });
  });
}

}  // namespace tindral::shell

#endif  // TINDRAL_SHELL_TASK_RUNTIME_H_
