#include "shell/task_runtime.h"

#include <functional>
#include <string>
#include <thread>

#include "platform/fatal.h"

namespace tindral::shell {
namespace {

constexpr size_t kThreadStackSize = size_t{2} * 1024 * 1024;

size_t logical_processors() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

platform::Thread start_or_die(const char* name, std::function<void()> body) {
  Result<platform::Thread> thread = platform::start_thread(name, kThreadStackSize, std::move(body));
  if (!thread.ok()) platform::fatal(std::string("failed to start a runtime thread: ") + thread.error().text);
  return std::move(thread).value();
}

}  // namespace

TaskRuntime::TaskRuntime(size_t workers, size_t max_blocking_threads)
    : worker_count_(workers == 0 ? logical_processors() : workers),
      max_blocking_threads_(max_blocking_threads == 0 ? 1 : max_blocking_threads) {
  workers_.reserve(worker_count_);
  for (size_t i = 0; i < worker_count_; ++i) {
    workers_.push_back(start_or_die("async-runtime-worker", [this] { worker_loop(); }));
  }
}

TaskRuntime::~TaskRuntime() {
  shutdown();
  for (platform::Thread& t : workers_) t.join();
  std::vector<platform::Thread> blocking;
  {
    std::lock_guard guard(blocking_mutex_);
    blocking.swap(blocking_);
  }
  for (platform::Thread& t : blocking) t.join();
}

TaskRuntime& TaskRuntime::global() {
  // Never destroyed: tasks may still run when the process ends, and the
  // process ends without tearing anything down.
  static TaskRuntime* runtime = new TaskRuntime();
  return *runtime;
}

void TaskRuntime::spawn(Task task) {
  {
    std::lock_guard guard(worker_mutex_);
    if (!worker_stopping_) {
      worker_queue_.push_back(std::move(task));
      worker_wake_.notify_one();
      return;
    }
  }
  // Dropped outside the lock: dropping may tell a continuation, which may
  // spawn again.
  task = Task();
}

void TaskRuntime::submit_blocking(Task job) {
  {
    std::lock_guard guard(blocking_mutex_);
    if (!blocking_stopping_) {
      blocking_queue_.push_back(std::move(job));
      if (blocking_idle_ >= blocking_queue_.size() || blocking_.size() >= max_blocking_threads_) {
        blocking_wake_.notify_one();
      } else {
        blocking_.push_back(start_or_die("async-runtime-blocking", [this] { blocking_loop(); }));
      }
      return;
    }
  }
  job = Task();
}

void TaskRuntime::shutdown() {
  std::deque<Task> dropped_tasks;
  {
    std::lock_guard guard(worker_mutex_);
    worker_stopping_ = true;
    dropped_tasks.swap(worker_queue_);
  }
  worker_wake_.notify_all();
  std::deque<Task> dropped_jobs;
  {
    std::lock_guard guard(blocking_mutex_);
    blocking_stopping_ = true;
    dropped_jobs.swap(blocking_queue_);
  }
  blocking_wake_.notify_all();
  // Dropping tells the continuations of blocking work, without any lock held.
  dropped_tasks.clear();
  dropped_jobs.clear();
}

void TaskRuntime::worker_loop() {
  for (;;) {
    Task task;
    {
      std::unique_lock guard(worker_mutex_);
      worker_wake_.wait(guard, [this] { return worker_stopping_ || !worker_queue_.empty(); });
      if (worker_queue_.empty()) return;
      task = std::move(worker_queue_.front());
      worker_queue_.pop_front();
    }
    task();
  }
}

void TaskRuntime::blocking_loop() {
  for (;;) {
    Task job;
    {
      std::unique_lock guard(blocking_mutex_);
      ++blocking_idle_;
      blocking_wake_.wait(guard, [this] { return blocking_stopping_ || !blocking_queue_.empty(); });
      --blocking_idle_;
      if (blocking_queue_.empty()) return;
      job = std::move(blocking_queue_.front());
      blocking_queue_.pop_front();
    }
    job();
  }
}

void spawn_task(Task task) { TaskRuntime::global().spawn(std::move(task)); }

}  // namespace tindral::shell
