#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace floravin {

// The lanes game work runs on. Each lane runs its tasks one at a time, in the order they were
// posted, on a thread of its own; the lanes never wait for each other.
enum class Lane {
  // The user's game actions: the main window's buttons, the main window's start-up sequence,
  // the login window's requests. A task here may ask the user through UserDialogs: the box is
  // answered on the GUI thread while the task waits.
  Interactive,
  // The friend sweep: long work that must not hold up the buttons.
  Sweep,
  // The ripening tracker: never waits behind the other two. Its tasks must never ask the user
  // anything (no UserDialogs): an unanswered box would hold up every ripe plot behind it.
  Tracker,
};
inline constexpr std::size_t kLaneCount = 3;

// "Interactive", "Sweep" or "Tracker".
std::string_view LaneName(Lane lane);

// A task that ended by throwing.
struct TaskFailure {
  Lane lane;
  std::string key;   // the key it was posted with; empty for Post
  std::string what;  // the exception's message
};

// The activity-log message for a failed task: "任务出错: " + what.
std::string TaskFailureMessage(const TaskFailure& failure);

// Runs game work off the GUI thread, one worker thread per lane, each lane's tasks in order.
// Posting never waits for a task, so the GUI thread may post at any time. A lane's thread
// starts with its first task; should the system have no thread to give, that task runs on
// the posting thread instead of being lost.
//
//   TaskLanes lanes([&log](const TaskFailure& f) { log.LogActivity(TaskFailureMessage(f)); });
//   lanes.Post(Lane::Sweep, [&] { FriendSweep(session); });
//   if (!lanes.PostUnique(Lane::Interactive, "仓库_出售植物", sell)) { /* already queued or running */ }
//
// A task that throws is told to the failure handler (on the lane's thread) and the lane goes
// on with its next task. Tasks must not call WaitIdle or Shutdown (they would wait for
// themselves); long tasks look at ProgramControl::Ending() between steps, so that Shutdown
// does not wait for work nobody wants any more.
class TaskLanes {
 public:
  using Task = std::function<void()>;
  using FailureHandler = std::function<void(const TaskFailure&)>;

  explicit TaskLanes(FailureHandler onFailure = {});
  // Shutdown().
  ~TaskLanes();
  TaskLanes(const TaskLanes&) = delete;
  TaskLanes& operator=(const TaskLanes&) = delete;

  // Queues task on lane: it runs after everything queued before it there. Dropped once the
  // lanes have stopped.
  void Post(Lane lane, Task task);
  // Like Post, but refused (false, task dropped) while a task posted with the same key is
  // queued or running on that lane, and once the lanes have stopped. An empty key is no key.
  bool PostUnique(Lane lane, std::string key, Task task);
  // Whether a task posted with key is queued or running on lane.
  bool Running(Lane lane, std::string_view key) const;

  // Waits until no lane has a task queued or running (tasks posted meanwhile included).
  void WaitIdle();
  // Like WaitIdle, but gives up after limit; true when every lane is idle.
  bool WaitIdleFor(std::chrono::milliseconds limit);

  // Takes no more tasks and drops the queued ones; returns at once, without waiting for the
  // tasks that are running.
  void Stop();
  // Stop(), then waits for the running tasks and ends the lanes' threads.
  void Shutdown();

 private:
  struct Entry {
    std::string key;  // empty: posted without one
    Task task;
  };
  struct LaneState {
    std::deque<Entry> queue;
    bool busy = false;       // a task is running
    std::string runningKey;  // its key
    bool started = false;    // the thread runs
    std::vector<std::string> inlineKeys;  // of tasks running on their posting threads
    std::condition_variable wake;
    std::thread worker;
  };

  bool Add(Lane lane, std::string key, Task task, bool unique);
  bool Running(Lane lane, std::string_view key, const std::unique_lock<std::mutex>& held) const;
  void Work(Lane lane);
  // Runs the task, telling a failure; the lane's bookkeeping is the caller's.
  void Run(Lane lane, const std::string& key, const Task& task) const;
  bool IdleLocked() const;
  LaneState& StateOf(Lane lane) { return lanes_[static_cast<std::size_t>(lane)]; }
  const LaneState& StateOf(Lane lane) const { return lanes_[static_cast<std::size_t>(lane)]; }

  const FailureHandler onFailure_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::array<LaneState, kLaneCount> lanes_;
  bool stopped_ = false;
};

}  // namespace floravin
