/*
 * Runs each posted piece of work on a thread of its own, which stays in a mutex-guarded list until
 * a later Post finds it done or WaitIdle joins it.
 */
#include "app/task_runner.h"

#include <utility>

namespace floravin {

TaskRunner::~TaskRunner() { WaitIdle(); }

void TaskRunner::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  Reap();
  auto& task = tasks_.emplace_back();
  // The captured reference stays good because list nodes keep their address, even when WaitIdle
  // splices them out.
  task.thread = std::jthread([this, &task, work = std::move(work)] {
    work();
    std::lock_guard lock(mutex_);
    task.done = true;
  });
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

}  // namespace floravin
