/*
 * Checks where a failed lane task is reported: on the given stream until an activity log is
 * attached, and in that log afterwards.
 */
#include "handlers/task_failure_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace floravin {
namespace {

TEST(TaskFailureLog, AFailedTaskIsOneLineOnTheStreamBeforeTheLoginAndInTheLogAfter) {
  std::ostringstream beforeLog;
  ManualClock clock(LocalTime{2024, 5, 1, 8, 0, 0});
  ActivityLog log(clock);
  TaskFailureLog failures(beforeLog);
  {
    TaskLanes lanes(failures.Handler());
    lanes.Post(Lane::Interactive, [] { throw std::runtime_error("picture"); });
    // The first failure has to be handled before Attach, or it could land in the log instead.
    lanes.WaitIdle();
    failures.Attach(&log);
    lanes.Post(Lane::Sweep, [] { throw std::runtime_error("garden"); });
    lanes.WaitIdle();
  }
  EXPECT_EQ(beforeLog.str(), "floravin: 任务出错: picture\n");
  EXPECT_EQ(log.Text(), "[2024-5-1 8:0:0]-任务出错: garden\r\n");
}

}  // namespace
}  // namespace floravin
