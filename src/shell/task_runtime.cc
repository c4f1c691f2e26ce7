/*
 * Runs two thread pools, each behind its own mutex-guarded queue. The constructor starts a fixed
 * set of workers that pop tasks, and submit_blocking starts blocking threads lazily up to a cap.
 * shutdown sets each queue's stopping flag, takes its pending work and wakes every sleeper, so the
 * loops return once their queue is empty; the destructor then joins all threads. Dropped work is
 * destroyed outside any lock, because destroying it may call continuations that spawn again.
 */
#include "shell/task_runtime.h"

#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/fatal.h"

namespace tindral::shell {
namespace {

constexpr size_t kThreadStackSize = size_t{2} * 1024 * 1024;

size_t logical_processors() {
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; 1 keeps at least one worker.
  return n == 0 ? 1 : n;
}

platform::Thread start_or_die(const char* name, std::function<void()> body) {
  Result<platform::Thread> thread = platform::start_thread(name, kThreadStackSize, std::move(body));
  // A thread that fails to start ends the process, so callers only ever get a running thread.
  if (!thread.ok()) platform::fatal(std::string("failed to start a runtime thread: ") + thread.error().text);
  return std::move(thread).value();
}

}  // namespace

TaskRuntime::TaskRuntime(size_t workers, size_t max_blocking_threads)
    : worker_count_(workers == 0 ? logical_processors() : workers),
      max_blocking_threads_(max_blocking_threads == 0 ? 1 : max_blocking_threads) {
  workers_.reserve(worker_count_);
  for (size_t i = 0; i < worker_count_; ++i) {
    // Each worker captures this, so the runtime must outlive its workers; the destructor joins
    // them.
    workers_.push_back(start_or_die("async-runtime-worker", [this] { worker_loop(); }));
  }
}

TaskRuntime::~TaskRuntime() {
  shutdown();
  for (platform::Thread& t : workers_) t.join();
  std::vector<platform::Thread> blocking =
      blocking_pool_.with_locked([](BlockingPool& pool) { return std::exchange(pool.threads, {}); });
  for (platform::Thread& t : blocking) t.join();
}

TaskRuntime& TaskRuntime::global() {
  // Never destroyed: tasks may still run when the process ends, and the
  // process ends without tearing anything down.
  static TaskRuntime* runtime = new TaskRuntime();
  return *runtime;
}

void TaskRuntime::spawn(Task task) {
  const bool queued = worker_queue_.with_locked([&](WorkerQueue& queue) {
    if (queue.stopping) return false;
    queue.tasks.push_back(std::move(task));
    worker_wake_.notify_one();
    return true;
  });
  // Dropped outside the lock: dropping may tell a continuation, which may
  // spawn again.
  if (!queued) task = Task();
}

void TaskRuntime::submit_blocking(Task job) {
  const bool queued = blocking_pool_.with_locked([&](BlockingPool& pool) {
    if (pool.stopping) return false;
    pool.jobs.push_back(std::move(job));
    // A new thread starts only when idle threads are fewer than the queued jobs and the cap is not
    // reached. For example, 1 idle thread and 2 jobs, with 3 threads under a cap of 512, starts a
    // fourth.
    if (pool.idle >= pool.jobs.size() || pool.threads.size() >= max_blocking_threads_) {
      blocking_wake_.notify_one();
    } else {
      pool.threads.push_back(start_or_die("async-runtime-blocking", [this] { blocking_loop(); }));
    }
    return true;
  });
  if (!queued) job = Task();
}

void TaskRuntime::shutdown() {
  std::deque<Task> dropped_tasks = worker_queue_.with_locked([](WorkerQueue& queue) {
    queue.stopping = true;
    return std::exchange(queue.tasks, {});
  });
  worker_wake_.notify_all();
  std::deque<Task> dropped_jobs = blocking_pool_.with_locked([](BlockingPool& pool) {
    pool.stopping = true;
    return std::exchange(pool.jobs, {});
  });
  blocking_wake_.notify_all();
  // Dropping tells the continuations of blocking work, without any lock held.
  dropped_tasks.clear();
  dropped_jobs.clear();
}

void TaskRuntime::worker_loop() {
  for (;;) {
    std::optional<Task> task =
        worker_queue_.with_locked_wait([this](WorkerQueue& queue, LockedWait& wait) -> std::optional<Task> {
          wait.wait(worker_wake_, [&] { return queue.stopping || !queue.tasks.empty(); });
          // The queue is empty here only when stopping is set, so the worker exits; shutdown has
          // already taken the queued tasks.
          if (queue.tasks.empty()) return std::nullopt;
          Task next = std::move(queue.tasks.front());
          queue.tasks.pop_front();
          return next;
        });
    if (!task) return;
    (*task)();
  }
}

void TaskRuntime::blocking_loop() {
  for (;;) {
    std::optional<Task> job =
        blocking_pool_.with_locked_wait([this](BlockingPool& pool, LockedWait& wait) -> std::optional<Task> {
          // idle counts the threads waiting here, which submit_blocking compares with the queued
          // jobs.
          ++pool.idle;
          wait.wait(blocking_wake_, [&] { return pool.stopping || !pool.jobs.empty(); });
          --pool.idle;
          if (pool.jobs.empty()) return std::nullopt;
          Task next = std::move(pool.jobs.front());
          pool.jobs.pop_front();
          return next;
        });
    if (!job) return;
    (*job)();
  }
}

void spawn_task(Task task) { TaskRuntime::global().spawn(std::move(task)); }

}  // namespace tindral::shell
