/*
 * Passes each reported task failure to the attached activity log or, while none is attached, to
 * the stream; one mutex covers both the choice and the write.
 */
#include "handlers/task_failure_log.h"

namespace floravin {

void TaskFailureLog::Attach(ActivityLog* log) {
  std::lock_guard lock(mutex_);
  log_ = log;
}

void TaskFailureLog::Report(const TaskFailure& failure) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->LogActivity(TaskFailureMessage(failure));
  } else {
    beforeLog_ << "floravin: " << TaskFailureMessage(failure) << std::endl;
  }
}

TaskLanes::FailureHandler TaskFailureLog::Handler() {
  return [this](const TaskFailure& failure) { Report(failure); };
}

}  // namespace floravin
