#include "tindral/parallel_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace tindral {
namespace {

std::optional<size_t> doubled_if_even(size_t i) {
  if (i % 2 != 0) return std::nullopt;
  return i * 2;
}

std::vector<size_t> expected_doubled_evens(size_t count) {
  std::vector<size_t> out;
  for (size_t i = 0; i < count; ++i) {
    if (std::optional<size_t> v = doubled_if_even(i)) out.push_back(*v);
  }
  return out;
}

TEST(ParallelFilterMap, KeepsListOrderAndDropsNothings) {
  const struct {
    const char* name;
    size_t threads;
    size_t count;
  } rows[] = {
      {"empty list", 4, 0},      {"one item", 4, 1},
      {"two items", 4, 2},       {"fewer items than threads", 8, 5},
      {"many items", 8, 100003}, {"one thread", 1, 1000},
  };
  for (const auto& row : rows) {
    ParallelPool pool(row.threads);
    EXPECT_EQ(parallel_filter_map<size_t>(pool, row.count, doubled_if_even),
              expected_doubled_evens(row.count))
        << row.name;
  }
}

TEST(ParallelFilterMap, OneItemRunsOnTheCallerAndMoreOnlyOnWorkers) {
  ParallelPool pool(4);
  std::mutex mutex;
  std::set<std::thread::id> threads;
  auto record = [&](size_t i) -> std::optional<size_t> {
    std::lock_guard guard(mutex);
    threads.insert(std::this_thread::get_id());
    return i;
  };
  (void)parallel_filter_map<size_t>(pool, 1, record);
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
  threads.clear();
  (void)parallel_filter_map<size_t>(pool, 1000, record);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_FALSE(threads.empty());
}

TEST(ParallelFilterMap, ServesSeveralCallersAtOnce) {
  ParallelPool pool(3);
  constexpr size_t kCallers = 6;
  std::vector<std::vector<size_t>> results(kCallers);
  std::vector<std::thread> callers;
  for (size_t c = 0; c < kCallers; ++c) {
    callers.emplace_back(
        [&, c] { results[c] = parallel_filter_map<size_t>(pool, 20000 + c, doubled_if_even); });
  }
  for (std::thread& caller : callers) caller.join();
  for (size_t c = 0; c < kCallers; ++c) EXPECT_EQ(results[c], expected_doubled_evens(20000 + c)) << c;
}

// The global pool's width as its work shows it: as many pieces run at once
// as the machine has logical processors, each on a thread of its own, and
// never more.
TEST(ParallelPool, GlobalPoolRunsOnePieceAtOncePerLogicalProcessor) {
  ParallelPool& pool = ParallelPool::global();
  EXPECT_EQ(&pool, &ParallelPool::global());
  const size_t processors = std::max<size_t>(1, std::thread::hardware_concurrency());
  std::mutex mutex;
  std::condition_variable changed;
  size_t running = 0;
  size_t most_at_once = 0;
  std::set<std::thread::id> threads;
  // Each piece waits (with a bound, so a narrower pool fails rather than
  // hangs) until all the processors' worth of pieces are inside at once.
  pool.run(processors * 3, [&](size_t) {
    std::unique_lock guard(mutex);
    threads.insert(std::this_thread::get_id());
    most_at_once = std::max(most_at_once, ++running);
    changed.notify_all();
    changed.wait_for(guard, std::chrono::seconds(2), [&] { return most_at_once >= processors; });
    --running;
  });
  EXPECT_EQ(most_at_once, processors);
  EXPECT_EQ(threads.size(), processors);
}

// Pool widths that give one, two, three rounds of merges and a width that is
// no power of two, on lists too short and long enough to be split, with many
// equal items.
TEST(ParallelSort, GivesWhatASortOnOneThreadGives) {
  for (const size_t threads : {1, 2, 3, 8}) {
    ParallelPool pool(threads);
    for (const size_t count : {0, 5, 8191, 70001}) {
      std::vector<uint32_t> items(count);
      uint32_t state = 7;
      for (uint32_t& item : items) item = (state = state * 1103515245 + 12345) >> 20;
      std::vector<uint32_t> expected = items;
      std::sort(expected.begin(), expected.end());
      parallel_sort(pool, items, [](uint32_t a, uint32_t b) { return a < b; });
      EXPECT_EQ(items, expected) << threads << " threads, " << count << " items";
    }
  }
}

}  // namespace
}  // namespace tindral
