#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace floravin {

// Runs work on threads of its own, so that the GUI thread never waits on the network.
// Every task gets a new thread at once (a slow exchange never holds up another task); when
// the system has no thread to give, the task runs on the posting thread instead.
// Finished threads are reaped as new tasks arrive; WaitIdle and the destructor wait for
// the rest, so nothing outlives the objects its work refers to.
class TaskRunner {
 public:
  TaskRunner() = default;
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  void Post(std::function<void()> work);
  // Waits until every task posted so far (and any they post) has finished.
  void WaitIdle();
  // Like WaitIdle, but gives up after limit; true when nothing is running any more.
  bool WaitIdleFor(std::chrono::milliseconds limit);

 private:
  struct Task {
    std::jthread thread;
    bool done = false;
  };
  void Reap();

  std::mutex mutex_;
  std::condition_variable finished_;
  std::list<Task> tasks_;
};

}  // namespace floravin
