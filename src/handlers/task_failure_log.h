#pragma once

#include <mutex>
#include <ostream>

#include "base/task_lanes.h"
#include "log/activity_log.h"

namespace floravin {

// Where a front end's lanes tell a task that failed: one line in the activity log of the
// signed-in run once there is one (TaskFailureMessage), and before that, while only the login
// window is open, one line on the stream given. Thread-safe.
//
//   TaskFailureLog failures(std::cerr);
//   TaskLanes lanes(failures.Handler());
//   ... after the login: failures.Attach(&host->log());
class TaskFailureLog {
 public:
  explicit TaskFailureLog(std::ostream& beforeLog) : beforeLog_(beforeLog) {}
  TaskFailureLog(const TaskFailureLog&) = delete;
  TaskFailureLog& operator=(const TaskFailureLog&) = delete;

  // From now on failures go to log (null: to the stream again). The log must stay until it
  // is detached or the lanes are shut down.
  void Attach(ActivityLog* log);
  void Report(const TaskFailure& failure);
  // Report as the lanes' failure handler; this object must outlive the lanes.
  TaskLanes::FailureHandler Handler();

 private:
  std::mutex mutex_;
  std::ostream& beforeLog_;
  ActivityLog* log_ = nullptr;
};

}  // namespace floravin
