#ifndef TINDRAL_TINDRAL_PARALLEL_POOL_H_
#define TINDRAL_TINDRAL_PARALLEL_POOL_H_

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/function_ref.h"
#include "base/mutex_protected.h"
#include "platform/system.h"

namespace tindral {

// A fixed set of worker threads for data-parallel work. Any number of
// callers may hand it work at once; each blocks until its own work is done.
class ParallelPool {
 public:
  // Starts `thread_count` workers (at least one). A thread that cannot be
  // created is fatal.
  explicit ParallelPool(size_t thread_count);
  ParallelPool(const ParallelPool&) = delete;
  ParallelPool& operator=(const ParallelPool&) = delete;
  ~ParallelPool();

  // The process's one pool, created on the first call with one thread per
  // logical processor, and never torn down.
  static ParallelPool& global();

  size_t thread_count() const { return threads_.size(); }

  // Runs body(0) .. body(piece_count - 1) on the workers and returns when all
  // have finished; the calling thread runs none of them, unless there is one
  // piece alone, which it runs itself rather than wait. Workers claim pieces
  // through an atomic counter; the pool's queue mutex is taken once to hand
  // the work out and once per worker that leaves it, never per piece and
  // never while a body runs.
  void run(size_t piece_count, FunctionRef<void(size_t)> body);

 private:
  // Shared by the caller and every worker that took it from the queue, so
  // that a worker that finds nothing left to claim never touches a job its
  // caller has already left. `body` itself is called only for claimed
  // pieces, all of which finish before run returns.
  struct Job {
    Job(FunctionRef<void(size_t)> body, size_t piece_count) : body(body), piece_count(piece_count) {}
    FunctionRef<void(size_t)> body;
    const size_t piece_count;
    std::atomic<size_t> next_piece{0};
    std::atomic<size_t> pieces_done{0};
    // Set by the worker that finishes the last piece. A mutex and condition
    // rather than std::atomic::wait, whose MinGW form can miss a wake-up.
    MutexProtected<bool> finished{false};
    std::condition_variable finished_changed;
  };

  struct Queue {
    std::deque<std::shared_ptr<Job>> jobs;
    bool stopping = false;
  };

  void work();

  MutexProtected<Queue> queue_;
  std::condition_variable work_available_;
  std::vector<std::thread> threads_;
};

// Maps every index 0 .. count - 1 through `f` (index -> std::optional<Out>)
// and keeps the values that are present, in index order. The work is split
// into contiguous pieces that run on `pool`; a single index runs on the
// calling thread. The per-piece lists are joined into one list sized once.
// Takes the pool's queue mutex through ParallelPool::run, never while `f` runs.
template <typename Out, typename F>
std::vector<Out> parallel_filter_map(ParallelPool& pool, size_t count, F&& f) {
  std::vector<Out> out;
  if (count == 0) return out;
  if (count == 1) {
    if (std::optional<Out> value = f(size_t{0})) out.push_back(std::move(*value));
    return out;
  }
  // Several pieces per thread even out folders of slow and fast files.
  const size_t wanted = pool.thread_count() * 8;
  const size_t piece_size = std::max<size_t>(1, (count + wanted - 1) / wanted);
  const size_t piece_count = (count + piece_size - 1) / piece_size;
  std::vector<std::vector<Out>> pieces(piece_count);
  pool.run(piece_count, [&](size_t piece) {
    const size_t begin = piece * piece_size;
    const size_t end = std::min(count, begin + piece_size);
    std::vector<Out>& values = pieces[piece];
    values.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
      if (std::optional<Out> value = f(i)) values.push_back(std::move(*value));
    }
  });
  size_t total = 0;
  for (const std::vector<Out>& values : pieces) total += values.size();
  out.reserve(total);
  // The join below fills the whole of `out`, fresh memory, on one thread.
  platform::advise_large_pages(out.data(), total * sizeof(Out));
  for (std::vector<Out>& values : pieces) {
    for (Out& value : values) out.push_back(std::move(value));
    std::vector<Out>().swap(values);
  }
  return out;
}

// Sorts `items` by `less` on `pool`: as many pieces as the pool has threads
// (while each keeps 8192 items at least) sorted side by side, then merged in
// pairs, a round at a time. Not stable. A small list is sorted on the calling
// thread.
template <typename T, typename Less>
void parallel_sort(ParallelPool& pool, std::vector<T>& items, Less less) {
  constexpr size_t kLeastPerPiece = 8192;
  const size_t n = items.size();
  size_t pieces = 1;
  while (pieces * 2 <= pool.thread_count() && n / (pieces * 2) >= kLeastPerPiece) pieces *= 2;
  if (pieces == 1) {
    std::sort(items.begin(), items.end(), less);
    return;
  }
  const auto bound = [&](size_t piece) { return static_cast<std::ptrdiff_t>(n * piece / pieces); };
  pool.run(pieces, [&](size_t piece) {
    std::sort(items.begin() + bound(piece), items.begin() + bound(piece + 1), less);
  });
  std::vector<T> other;
  other.reserve(n);
  platform::advise_large_pages(other.data(), n * sizeof(T));
  other.resize(n);
  std::vector<T>* from = &items;
  std::vector<T>* to = &other;
  for (size_t width = 1; width < pieces; width *= 2) {
    pool.run(pieces / (2 * width), [&](size_t merge) {
      const size_t first = 2 * width * merge;
      const auto begin = from->begin();
      std::merge(begin + bound(first), begin + bound(first + width), begin + bound(first + width),
                 begin + bound(first + 2 * width), to->begin() + bound(first), less);
    });
    std::swap(from, to);
  }
  if (from != &items) items.swap(other);
}

}  // namespace tindral

#endif  // TINDRAL_TINDRAL_PARALLEL_POOL_H_
