#include "base/task_runner.h"

#include <system_error>
#include <utility>

namespace floravin {

TaskRunner::~TaskRunner() { WaitIdle(); }

void TaskRunner::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    Reap();
    auto& task = tasks_.emplace_back();
    try {
      // The work is copied in: it is still here should the thread not start.
      task.thread = std::jthread([this, &task, work] {
        work();
        std::lock_guard lock(mutex_);
        task.done = true;
        finished_.notify_all();
      });
      return;
    } catch (const std::system_error&) {
      tasks_.pop_back();
    }
  }
  // No thread to be had: the work runs here rather than being lost.
  work();
}

void TaskRunner::Reap() {
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    if (it->done) {
      it->thread.join();
      it = tasks_.erase(it);
    } else {
      ++it;
    }
  }
}

void TaskRunner::WaitIdle() {
  for (;;) {
    std::list<Task> running;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      running.splice(running.end(), tasks_);
    }
    // Joined outside the lock: a finishing task takes the lock to mark itself done.
    for (auto& task : running) task.thread.join();
  }
}

bool TaskRunner::WaitIdleFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const bool idle = finished_.wait_for(lock, limit, [this] {
    for (const auto& task : tasks_) {
      if (!task.done) return false;
    }
    return true;
  });
  if (idle) Reap();
  return idle;
}

}  // namespace floravin
