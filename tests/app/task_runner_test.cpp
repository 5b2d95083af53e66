/*
 * Checks that posted tasks run side by side, that WaitIdle also covers tasks posted by tasks, and
 * that the input router runs a handler on the calling thread or on a task, as registered.
 */
#include "app/task_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "app/input_router.h"
#include "app/scripted_dialogs.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

TEST(TaskRunner, RunsTasksAtOnceAndWaitsForTasksTheyPost) {
  TaskRunner runner;
  std::atomic<int> done = 0;
  std::atomic<bool> release = false;
  // Spins until the second task sets release, so a runner that ran one task after another would
  // hang here.
  runner.Post([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++done;
  });
  // A second task runs while the first still waits: no task holds up another.
  runner.Post([&] {
    release = true;
    // Posted before its poster finishes, so the runner has no idle moment in between.
    runner.Post([&] { ++done; });
    ++done;
  });
  runner.WaitIdle();
  EXPECT_EQ(done, 3);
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
  // One Dispatch starts both handlers of the pair. slowThread is a plain variable written by the
  // task, so it is read only after WaitIdle.
  tasks.WaitIdle();
  EXPECT_EQ(quickThread, caller);
  EXPECT_NE(slowThread, caller);
  EXPECT_NE(log.Text().find("]-a\r\n"), std::string::npos);
}

}  // namespace
}  // namespace floravin
