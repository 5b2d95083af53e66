/*
 * Queues jobs under one mutex and runs them on threads made on demand, with the lock released
 * during each job. A job must not call Shutdown, which would join the job's own thread.
 */
#include "server/http/worker_pool.h"

#include <system_error>
#include <utility>

namespace floravin::server {

WorkerPool::WorkerPool(std::size_t maxThreads) : maxThreads_(maxThreads > 0 ? maxThreads : 1) {}

WorkerPool::~WorkerPool() { Shutdown(); }

void WorkerPool::Post(std::function<void()> job) {
  {
    std::unique_lock lock(mutex_);
    if (!shuttingDown_) {
      jobs_.push_back(std::move(job));
      // A woken thread counts as idle until it takes its job, so idle threads are weighed against
      // the whole queue: one idle and two jobs queued starts another.
      if (idle_ < jobs_.size() && threads_.size() < maxThreads_) {
        try {
          threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
          // No thread to be had: a running one takes the job when it is free.
        }
      }
      if (!threads_.empty()) {
        posted_.notify_one();
        return;
      }
      job = std::move(jobs_.back());
      jobs_.pop_back();
    }
  }
  job();
}

void WorkerPool::Shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
    // Joining happens outside the lock, because workers need the mutex to finish.
    threads.swap(threads_);
  }
  posted_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

std::size_t WorkerPool::Threads() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void WorkerPool::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    posted_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
    --idle_;
    if (jobs_.empty()) return;  // shutting down, nothing left
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace floravin::server
