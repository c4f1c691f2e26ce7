#include "tindral/parallel_pool.h"

#include <exception>
#include <string>
#include <system_error>

#include "platform/fatal.h"

namespace tindral {

ParallelPool::ParallelPool(size_t thread_count) {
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
  {
    std::lock_guard guard(queue_mutex_);
    stopping_ = true;
  }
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
  Job job{body, piece_count};
  std::unique_lock guard(queue_mutex_);
  jobs_.push_back(&job);
  work_available_.notify_all();
  job.finished.wait(guard, [&] { return job.pieces_done == job.piece_count; });
}

void ParallelPool::work() {
  std::unique_lock guard(queue_mutex_);
  for (;;) {
    work_available_.wait(guard, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    Job* job = jobs_.front();
    const size_t piece = job->next_piece++;
    // The last piece handed out takes the job off the queue; the job itself
    // lives on until its caller has seen every piece finish.
    if (job->next_piece == job->piece_count) jobs_.pop_front();
    guard.unlock();
    job->body(piece);
    guard.lock();
    if (++job->pieces_done == job->piece_count) job->finished.notify_one();
  }
}

}  // namespace tindral
