/*
 * Runs posted tasks on one worker thread per lane, started by the lane's first post. Both ways of
 * posting meet in Add, which queues the task and wakes the worker, or runs it on the caller when
 * no thread can be created. A single mutex guards the bookkeeping of all lanes and is released
 * while a task runs, so tasks may post more work. Stopping is final: it empties the queues, and
 * Shutdown then joins the workers.
 */
#include "base/task_lanes.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "base/failure_of.h"

namespace floravin {

std::string_view LaneName(Lane lane) {
  switch (lane) {
    case Lane::Interactive:
      return "Interactive";
    case Lane::Sweep:
      return "Sweep";
    case Lane::Tracker:
      return "Tracker";
  }
  return "?";
}

std::string TaskFailureMessage(const TaskFailure& failure) { return "任务出错: " + failure.what; }

TaskLanes::TaskLanes(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

TaskLanes::~TaskLanes() { Shutdown(); }

void TaskLanes::Post(Lane lane, Task task) { Add(lane, {}, std::move(task), false); }

bool TaskLanes::PostUnique(Lane lane, std::string key, Task task) {
  return Add(lane, std::move(key), std::move(task), true);
}

bool TaskLanes::Add(Lane lane, std::string key, Task task, bool unique) {
  std::unique_lock lock(mutex_);
  if (stopped_) {
    lock.unlock();  // the task's captures go outside the lock
    return false;
  }
  LaneState& state = StateOf(lane);
  // Checked under the same lock that later queues the task, so two threads posting one key cannot
  // both get through.
  if (unique && Running(lane, key, lock)) {
    lock.unlock();
    return false;
  }
  if (!state.started) {
    try {
      state.worker = std::thread([this, lane] { Work(lane); });
      // Reached only if the thread was created; after a failure it stays false and the next post
      // tries again.
      state.started = true;
    } catch (const std::system_error&) {
      // No thread to be had: the task runs here rather than being lost.
    }
    if (!state.started) {
      // Recorded even when the key is empty, because the entry also keeps the lane from counting
      // as idle while the task runs here.
      state.inlineKeys.push_back(key);
      lock.unlock();
      Run(lane, key, task);
      task = nullptr;
      lock.lock();
      // Erases one matching entry. Several inline tasks may share a key, and which of the equal
      // strings goes makes no difference.
      state.inlineKeys.erase(std::find(state.inlineKeys.begin(), state.inlineKeys.end(), key));
      if (IdleLocked()) idle_.notify_all();
      return true;
    }
  }
  state.queue.push_back(Entry{std::move(key), std::move(task)});
  state.wake.notify_one();
  return true;
}

bool TaskLanes::Running(Lane lane, std::string_view key) const {
  std::unique_lock lock(mutex_);
  return Running(lane, key, lock);
}

// The lock parameter is unused; it makes callers show that they hold the mutex, which cannot be
// locked a second time by the same thread.
bool TaskLanes::Running(Lane lane, std::string_view key, const std::unique_lock<std::mutex>&) const {
  if (key.empty()) return false;  // no key: nothing to find
  const LaneState& state = StateOf(lane);
  if (state.busy && state.runningKey == key) return true;
  if (std::find(state.inlineKeys.begin(), state.inlineKeys.end(), key) != state.inlineKeys.end()) {
    return true;
  }
  return std::any_of(state.queue.begin(), state.queue.end(),
                     [key](const Entry& entry) { return entry.key == key; });
}

void TaskLanes::Work(Lane lane) {
  LaneState& state = StateOf(lane);
  std::unique_lock lock(mutex_);
  for (;;) {
    // Testing the queue as well as the flag covers a task posted before the worker first gets
    // here, whose notification nobody was waiting for.
    state.wake.wait(lock, [&] { return stopped_ || !state.queue.empty(); });
    if (state.queue.empty()) return;  // stopped, nothing left
    Entry entry = std::move(state.queue.front());
    state.queue.pop_front();
    state.busy = true;
    // Copied rather than moved, since the entry's own key is still needed for the run and for a
    // failure report.
    state.runningKey = entry.key;
    lock.unlock();
    Run(lane, entry.key, entry.task);
    entry = Entry{};  // the task's captures go before the lane counts as idle
    lock.lock();
    state.busy = false;
    state.runningKey.clear();
    if (IdleLocked()) idle_.notify_all();
  }
}

void TaskLanes::Run(Lane lane, const std::string& key, const Task& task) const {
  std::optional<std::string> what = FailureOf(task);
  if (!what || !onFailure_) return;
  try {
    onFailure_(TaskFailure{lane, key, std::move(*what)});
  } catch (...) {
    // The lane goes on whatever the handler did.
  }
}

bool TaskLanes::IdleLocked() const {
  return std::all_of(lanes_.begin(), lanes_.end(), [](const LaneState& state) {
    return state.queue.empty() && !state.busy && state.inlineKeys.empty();
  });
}

void TaskLanes::WaitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return IdleLocked(); });
}

bool TaskLanes::WaitIdleFor(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, limit, [this] { return IdleLocked(); });
}

void TaskLanes::Stop() {
  std::vector<Entry> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (LaneState& state : lanes_) {
      // Moved out so that destroying captures, which may run arbitrary code, happens after the
      // mutex is released.
      for (Entry& entry : state.queue) dropped.push_back(std::move(entry));
      state.queue.clear();
      state.wake.notify_all();
    }
    // Dropping queued tasks can by itself make the lanes idle, with no task left to finish and
    // wake the waiters.
    if (IdleLocked()) idle_.notify_all();
  }
  // The dropped tasks' captures go here, outside the lock.
}

void TaskLanes::Shutdown() {
  Stop();
  for (LaneState& state : lanes_) {
    // Read without the lock: once the stop flag is set, Add starts no more threads. Lanes that
    // never had a thread are skipped, as are those joined by an earlier call.
    if (state.worker.joinable()) state.worker.join();
  }
}

}  // namespace floravin
