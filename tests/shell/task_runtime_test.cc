#include "shell/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace tindral::shell {
namespace {

// Waits for a future with a bound that only guards against a hang.
template <typename T>
T get(std::future<T>& f) {
  if (f.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "no result";
    return T{};
  }
  return f.get();
}

// One worker per logical processor, seen in what the workers do: that many
// tasks run at once, each on a thread of its own.
TEST(TaskRuntimeTest, GlobalRuntimeRunsOneTaskAtOnceForEachLogicalProcessor) {
  const unsigned n = std::thread::hardware_concurrency();
  if (n == 0) GTEST_SKIP() << "the machine does not report its logical processors";
  // Shared with the tasks, which may outlive a failed test.
  struct Meeting {
    std::mutex mutex;
    std::condition_variable arrived;
    std::set<std::thread::id> threads;
    std::promise<bool> all_met;
    bool answered = false;
  };
  auto meeting = std::make_shared<Meeting>();
  auto all_met = meeting->all_met.get_future();
  for (unsigned i = 0; i < n; ++i) {
    spawn_task([meeting, n] {
      std::unique_lock lock(meeting->mutex);
      meeting->threads.insert(std::this_thread::get_id());
      meeting->arrived.notify_all();
      // Each task waits for all the others: with fewer workers than tasks the
      // last ones never start while the first wait, and the wait runs out.
      const bool met = meeting->arrived.wait_for(lock, std::chrono::seconds(30),
                                                 [&] { return meeting->threads.size() == n; });
      if (!meeting->answered && (!met || std::this_thread::get_id() == *meeting->threads.begin())) {
        meeting->answered = true;
        meeting->all_met.set_value(met);
      }
    });
  }
  ASSERT_EQ(all_met.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(all_met.get()) << "fewer than " << n << " tasks ran at once";
  EXPECT_EQ(TaskRuntime::global().worker_count(), n);
}

TEST(TaskRuntimeTest, TasksOwnMoveOnlyValuesAndRunOffTheCaller) {
  std::promise<std::pair<int, std::thread::id>> done;
  auto f = done.get_future();
  auto value = std::make_unique<int>(5);
  spawn_task([value = std::move(value), &done]() mutable {
    done.set_value({*value, std::this_thread::get_id()});
  });
  const auto [v, id] = get(f);
  EXPECT_EQ(v, 5);
  EXPECT_NE(id, std::this_thread::get_id());
}

TEST(TaskRuntimeTest, WorkersRunTasksSideBySide) {
  // Each task waits until both have started: this finishes only when two
  // workers run at once.
  TaskRuntime runtime(/*workers=*/2);
  std::mutex mutex;
  std::condition_variable cv;
  int started = 0;
  std::promise<void> a_done;
  std::promise<void> b_done;
  auto body = [&](std::promise<void>& done) {
    std::unique_lock guard(mutex);
    ++started;
    cv.notify_all();
    cv.wait_for(guard, std::chrono::seconds(60), [&] { return started == 2; });
    done.set_value();
  };
  runtime.spawn([&] { body(a_done); });
  runtime.spawn([&] { body(b_done); });
  auto fa = a_done.get_future();
  auto fb = b_done.get_future();
  get(fa);
  get(fb);
  EXPECT_EQ(started, 2);
}

TEST(TaskRuntimeTest, BlockingWorkFreesTheWorkerAndContinuesOnIt) {
  // One worker: while the blocking job waits for a later task, that task can
  // only run if the worker is free.
  TaskRuntime runtime(/*workers=*/1);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::optional<int>> result;
  std::promise<std::thread::id> worker_id;
  std::promise<std::thread::id> continuation_id;
  runtime.spawn([&] {
    worker_id.set_value(std::this_thread::get_id());
    runtime.spawn_blocking<int>(
        [released] {
          released.wait();
          return 7;
        },
        [&](std::optional<int> v) {
          continuation_id.set_value(std::this_thread::get_id());
          result.set_value(v);
        });
  });
  runtime.spawn([&] { release.set_value(); });
  auto fr = result.get_future();
  auto fw = worker_id.get_future();
  auto fc = continuation_id.get_future();
  EXPECT_EQ(get(fr), std::optional<int>(7));
  EXPECT_EQ(get(fc), get(fw));
}

TEST(TaskRuntimeTest, WorkDroppedAtShutdownTellsItsContinuation) {
  TaskRuntime runtime(/*workers=*/1, /*max_blocking_threads=*/1);
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::optional<int>> running_result;
  std::promise<std::optional<int>> queued_result;
  runtime.spawn_blocking<int>(
      [&started, released] {
        started.set_value();
        released.wait();
        return 1;
      },
      [&](std::optional<int> v) { running_result.set_value(v); });
  auto fs = started.get_future();
  get(fs);
  // The only blocking thread is busy: this job waits in the queue.
  runtime.spawn_blocking<int>([] { return 2; }, [&](std::optional<int> v) { queued_result.set_value(v); });
  runtime.shutdown();
  auto fq = queued_result.get_future();
  EXPECT_EQ(get(fq), std::nullopt);
  // The running job finishes, but its result has no worker to go to.
  release.set_value();
  auto fr = running_result.get_future();
  EXPECT_EQ(get(fr), std::nullopt);
  // After shutdown, new work is dropped and told at once.
  std::optional<int> late = 3;
  runtime.spawn_blocking<int>([] { return 4; }, [&](std::optional<int> v) { late = v; });
  EXPECT_EQ(late, std::nullopt);
}

TEST(TaskRuntimeTest, ManyBlockingJobsAllDeliver) {
  TaskRuntime runtime(/*workers=*/2, /*max_blocking_threads=*/3);
  constexpr int kJobs = 200;
  std::atomic<int> sum{0};
  std::atomic<int> done{0};
  std::promise<void> all;
  for (int i = 1; i <= kJobs; ++i) {
    runtime.spawn_blocking<int>([i] { return i; },
                                [&](std::optional<int> v) {
                                  sum += v.value_or(-100000);
                                  if (++done == kJobs) all.set_value();
                                });
  }
  auto f = all.get_future();
  get(f);
  EXPECT_EQ(sum.load(), kJobs * (kJobs + 1) / 2);
}

}  // namespace
}  // namespace tindral::shell
