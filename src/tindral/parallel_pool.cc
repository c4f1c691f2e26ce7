/*
 * Runs jobs cut into numbered pieces on a fixed set of worker threads. run queues a shared Job and
 * blocks until its finished flag is set. Workers wait on work_available_ for the job at the
 * queue's front and claim pieces through an atomic counter, so several workers can share one job.
 * The worker that completes the last piece sets the flag and wakes the caller, and the job leaves
 * the queue once a worker finds no pieces left.
 */
#include "tindral/parallel_pool.h"

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>

#include "platform/fatal.h"

namespace tindral {

ParallelPool::ParallelPool(size_t thread_count) {
  // A count of 0, which hardware_concurrency may report, becomes one thread.
  if (thread_count == 0) thread_count = 1;
  threads_.reserve(thread_count);
  for (size_t i = 0; i < thread_count; ++i) {
    try {
      threads_.emplace_back([this, i] {
        platform::set_current_thread_name("pool-" + std::to_string(i));
        work();
      });
    } catch (const std::system_error& error) {
      platform::fatal(std::string("cannot create a pool thread: ") + error.what());
    }
  }
}

ParallelPool::~ParallelPool() {
  queue_.with_locked([](Queue& queue) { queue.stopping = true; });
  work_available_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

ParallelPool& ParallelPool::global() {
  // Never destroyed: scans may still be running on other threads at exit.
  static ParallelPool* pool = new ParallelPool(std::thread::hardware_concurrency());
  return *pool;
}

void ParallelPool::run(size_t piece_count, FunctionRef<void(size_t)> body) {
  if (piece_count == 0) return;
  // A single piece runs on the calling thread without touching the queue or any lock.
  if (piece_count == 1) {
    body(0);
    return;
  }
  const auto job = std::make_shared<Job>(body, piece_count);
  queue_.with_locked([&](Queue& queue) { queue.jobs.push_back(job); });
  work_available_.notify_all();
  job->finished.with_locked_when(
      job->finished_changed, [](const bool& finished) { return finished; }, [](bool&) {});
}

void ParallelPool::work() {
  for (;;) {
    const std::shared_ptr<Job> job = queue_.with_locked_when(
        work_available_, [](const Queue& queue) { return queue.stopping || !queue.jobs.empty(); },
        [](Queue& queue) { return queue.jobs.empty() ? nullptr : queue.jobs.front(); });
    // A null job means stopping was set and the queue is empty, so jobs still queued at shutdown
    // are drained before the worker exits.
    if (job == nullptr) return;
    for (size_t piece = job->next_piece.fetch_add(1, std::memory_order_relaxed); piece < job->piece_count;
         piece = job->next_piece.fetch_add(1, std::memory_order_relaxed)) {
      job->body(piece);
      // The acq_rel add makes every piece's writes visible to whoever sees the count reach
      // piece_count.
      if (job->pieces_done.fetch_add(1, std::memory_order_acq_rel) + 1 == job->piece_count) {
        job->finished.with_locked([](bool& finished) { finished = true; });
        job->finished_changed.notify_all();
      }
    }
    // Every piece is claimed: the first worker here takes the job off the
    // queue, so that the others move on to the next one.
    queue_.with_locked([&](Queue& queue) {
      const auto at = std::find(queue.jobs.begin(), queue.jobs.end(), job);
      if (at != queue.jobs.end()) queue.jobs.erase(at);
    });
  }
}

}  // namespace tindral
