#include "base/task_runner.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "base/input_router.h"
#include "log/activity_log.h"
#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

TEST(TaskRunner, RunsTasksAtOnceAndWaitsForTasksTheyPost) {
  TaskRunner runner;
  std::atomic<int> done = 0;
  std::atomic<bool> release = false;
  runner.Post([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++done;
  });
  // A second task runs while the first still waits: no task holds up another.
  runner.Post([&] {
    release = true;
    runner.Post([&] { ++done; });
    ++done;
  });
  runner.WaitIdle();
  EXPECT_EQ(done, 3);
}

// Posts a task after the process has lost the right to start threads; exits with 0 when
// the task ran and the runner is idle afterwards.
[[noreturn]] void PostWithoutNewThreads() {
  TaskRunner runner;
  // No more threads for this user; root is not held to the limit, so the process becomes
  // an ordinary user first.
  const rlimit none{1, 1};
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(3);
  if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(4);
  bool ran = false;
  runner.Post([&] { ran = true; });
  const bool idle = runner.WaitIdleFor(std::chrono::seconds(1));
  runner.WaitIdle();
  ::_exit(ran && idle ? 0 : 1);
}

TEST(TaskRunnerDeathTest, WithoutANewThreadTheTaskRunsOnThePostingThread) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PostWithoutNewThreads(), ::testing::ExitedWithCode(0), "");
}

class NoProgram : public ProgramControl {
 public:
  void RemoveTrayIcon() override {}
  void EndProgram(int) override {}
};

TEST(InputRouter, RunsQuickHandlersAtOnceAndOthersOnATask) {
  testing::TempFolder folder;
  ActivityLog log;
  WindowState window;
  ScriptedDialogs dialogs;
  NoProgram program;
  TaskRunner tasks;
  SettingsFile settings(folder.Path());
  Session session{SystemClock::Instance(), log, window, dialogs, program, tasks, settings, {}};

  InputRouter router;
  const auto caller = std::this_thread::get_id();
  std::thread::id quickThread, slowThread;
  router.On("a", ControlEvent::Clicked, [&](Session&, const ControlInput&) {
    quickThread = std::this_thread::get_id();
  }, InputRouter::Runs::AtOnce);
  router.On("a", ControlEvent::Clicked, [&](Session& s, const ControlInput& in) {
    slowThread = std::this_thread::get_id();
    s.log.LogActivity(in.control);
  });
  EXPECT_TRUE(router.Dispatch(session, {"a", ControlEvent::Clicked}));
  EXPECT_FALSE(router.Dispatch(session, {"a", ControlEvent::DoubleClicked}));
  tasks.WaitIdle();
  EXPECT_EQ(quickThread, caller);
  EXPECT_NE(slowThread, caller);
  EXPECT_NE(log.Text().find("]-a\r\n"), std::string::npos);
}

}  // namespace
}  // namespace floravin
