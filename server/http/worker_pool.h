#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A bounded set of threads that run jobs in the order posted. Threads start as they are
// needed, up to the maximum, and stay until Shutdown.
namespace floravin::server {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t maxThreads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Runs job on a free thread, starting one when none is free and fewer than the maximum
  // run; otherwise it waits for one. When no thread can be started and none runs, job runs
  // on the calling thread before Post returns, rather than never.
  void Post(std::function<void()> job);
  // Runs the jobs already posted, then ends every thread. Post after Shutdown runs the job
  // on the calling thread.
  void Shutdown();
  std::size_t Threads() const;

 private:
  void Work();

  const std::size_t maxThreads_;
  mutable std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool shuttingDown_ = false;
};

}  // namespace floravin::server
