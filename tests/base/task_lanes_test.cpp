/*
 * Exercises the per-lane task queues and, at the end, the input router that posts its slower
 * handlers to one of them. A test usually parks a task in a Gate to hold its lane, posts or tries
 * to post more work behind it, then opens the gate and drains the lanes with WaitIdle before
 * reading what the tasks recorded. The tasks capture locals by reference, and many of those locals
 * are declared after the lanes and so destroyed before them, which is why the draining has to come
 * before the test returns. The router tests share a fixture that supplies a complete RunContext.
 */
#include "base/task_lanes.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/input_router.h"
#include "log/activity_log.h"
#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/window_state.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

// A door a task waits at until the test opens it; Reached tells that the task got there.
class Gate {
 public:
  // One gate serves one opening: a second set_value on the same promise throws std::future_error.
  void Open() { open_.set_value(); }
  // What a task does: says it has arrived, then waits for the door.
  void Pass() {
    // Arrival is told before the wait. The other way round, a test that calls WaitReached and only
    // then Open would wait for ever. It also limits a gate to one passing task, as a second
    // set_value throws.
    reached_.set_value();
    opened_.wait();
  }
  void WaitReached() { reachedFuture_.wait(); }

 private:
  std::promise<void> open_;
  // Built from open_, so it must stay declared below it; the same holds for reachedFuture_ and
  // reached_, because members are initialised in declaration order.
  std::shared_future<void> opened_ = open_.get_future().share();
  std::promise<void> reached_;
  std::future<void> reachedFuture_ = reached_.get_future();
};

// The things the tasks did, in order, from any thread.
class Journal {
 public:
  void Note(std::string what) {
    std::lock_guard lock(mutex_);
    notes_.push_back(std::move(what));
  }
  // Hands out a copy made under the lock, so a test can compare it while tasks are still adding
  // notes.
  std::vector<std::string> Notes() const {
    std::lock_guard lock(mutex_);
    return notes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> notes_;
};

TEST(TaskLanes, EachLaneRunsItsTasksInTheOrderPostedIncludingTasksThatTasksPost) {
  TaskLanes lanes;
  Journal journal;
  Gate gate;
  // Held at the start, so every task below is queued behind it.
  lanes.Post(Lane::Interactive, [&] { gate.Pass(); });
  for (int i = 1; i <= 20; ++i) {
    lanes.Post(Lane::Interactive, [&journal, &lanes, i] {
      journal.Note(std::to_string(i));
      if (i == 3) lanes.Post(Lane::Interactive, [&journal] { journal.Note("posted by 3"); });
    });
  }
  // Opened only after all 20 tasks are queued. If task 3 could run earlier, its own task might
  // land between, say, 7 and 8 instead of behind 20, and the expected order would no longer be
  // fixed.
  gate.Open();
  lanes.WaitIdle();

  std::vector<std::string> expected;
  for (int i = 1; i <= 20; ++i) expected.push_back(std::to_string(i));
  expected.push_back("posted by 3");
  EXPECT_EQ(journal.Notes(), expected);
}

TEST(TaskLanes, ABlockedLaneHoldsUpNoOtherLane) {
  TaskLanes lanes;
  Journal journal;
  Gate sweep;
  lanes.Post(Lane::Sweep, [&] { sweep.Pass(); });
  lanes.Post(Lane::Sweep, [&] { journal.Note("sweep 2"); });
  // Makes sure the sweep lane is really occupied before the other lanes are tried.
  sweep.WaitReached();

  std::promise<void> interactive, tracker;
  lanes.Post(Lane::Interactive, [&] { interactive.set_value(); });
  lanes.Post(Lane::Tracker, [&] { tracker.set_value(); });
  // The waits have a limit so that a lane that is held up fails the test instead of hanging it.
  EXPECT_EQ(interactive.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(tracker.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(journal.Notes().empty()) << "the sweep lane still waits";

  EXPECT_FALSE(lanes.WaitIdleFor(20ms)) << "not idle while a lane is busy";
  sweep.Open();
  EXPECT_TRUE(lanes.WaitIdleFor(10s));
  EXPECT_EQ(journal.Notes(), std::vector<std::string>{"sweep 2"});
}

TEST(TaskLanes, PostUniqueIsRefusedWhileTheKeyIsQueuedOrRunningOnItsLane) {
  TaskLanes lanes;
  std::atomic<int> sales = 0;
  Gate before, during;
  lanes.Post(Lane::Interactive, [&] { before.Pass(); });
  // From here the lane is busy with the held task, so the "sell" posted next is certain to be
  // still queued during the checks that follow.
  before.WaitReached();

  // Queued behind the held task.
  EXPECT_TRUE(lanes.PostUnique(Lane::Interactive, "sell", [&] {
    ++sales;
    during.Pass();
  }));
  // Running is true for a key that is merely queued, not just for one whose task has started.
  EXPECT_TRUE(lanes.Running(Lane::Interactive, "sell"));
  EXPECT_FALSE(lanes.PostUnique(Lane::Interactive, "sell", [&] { ++sales; })) << "queued";
  // Other keys, and the same key on another lane, are not held up.
  EXPECT_TRUE(lanes.PostUnique(Lane::Interactive, "buy", [] {}));
  EXPECT_TRUE(lanes.PostUnique(Lane::Tracker, "sell", [] {}));
  EXPECT_FALSE(lanes.Running(Lane::Sweep, "sell"));

  before.Open();
  // The "sell" task is now inside its own body, which turns the queued case into the running case.
  during.WaitReached();
  EXPECT_TRUE(lanes.Running(Lane::Interactive, "sell"));
  EXPECT_FALSE(lanes.PostUnique(Lane::Interactive, "sell", [&] { ++sales; })) << "running";

  during.Open();
  lanes.WaitIdle();
  EXPECT_FALSE(lanes.Running(Lane::Interactive, "sell"));
  EXPECT_TRUE(lanes.PostUnique(Lane::Interactive, "sell", [&] { ++sales; })) << "done";
  lanes.WaitIdle();
  // One from the first "sell" and one from the post after it was done; a refused task that was
  // kept anyway would raise the count.
  EXPECT_EQ(sales, 2);
}

TEST(TaskLanes, ATaskThatThrowsIsToldAndTheLaneGoesOn) {
  // The mutex and the list are declared before the lanes, so they outlive the lanes whose failure
  // handler refers to them.
  std::mutex mutex;
  std::vector<TaskFailure> failures;
  TaskLanes lanes([&](const TaskFailure& failure) {
    std::lock_guard lock(mutex);
    failures.push_back(failure);
  });
  std::atomic<bool> nextRan = false;
  lanes.PostUnique(Lane::Sweep, "sweep", [] { throw std::runtime_error("no friends"); });
  // An int is no std::exception and carries no text, so the failure is told with a fixed wording;
  // posted without a key, it also has an empty key.
  lanes.Post(Lane::Sweep, [] { throw 42; });
  lanes.Post(Lane::Sweep, [&] { nextRan = true; });
  lanes.WaitIdle();

  EXPECT_TRUE(nextRan);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].lane, Lane::Sweep);
  EXPECT_EQ(failures[0].key, "sweep");
  EXPECT_EQ(failures[0].what, "no friends");
  EXPECT_EQ(TaskFailureMessage(failures[0]), "任务出错: no friends");
  EXPECT_EQ(failures[1].key, "");
  EXPECT_EQ(failures[1].what, "未知错误");
  EXPECT_FALSE(lanes.Running(Lane::Sweep, "sweep")) << "a failed task is over";
}

// The handler throws while the lane is already dealing with a task's exception. An exception
// leaving a thread's function would call std::terminate and take the whole test program down.
TEST(TaskLanes, AFailureHandlerThatThrowsDoesNotEndTheLane) {
  TaskLanes lanes([](const TaskFailure&) { throw std::logic_error("handler"); });
  std::atomic<bool> nextRan = false;
  lanes.Post(Lane::Tracker, [] { throw std::runtime_error("task"); });
  lanes.Post(Lane::Tracker, [&] { nextRan = true; });
  lanes.WaitIdle();
  EXPECT_TRUE(nextRan);
}

TEST(TaskLanes, ShutdownDropsQueuedWorkWaitsForTheRunningTaskAndTakesNoMore) {
  // Held by pointer so that the test can destroy the lanes at a chosen moment, after Shutdown, and
  // still check the counters.
  auto lanes = std::make_unique<TaskLanes>();
  Gate running;
  std::atomic<bool> finished = false;
  std::atomic<int> queuedRan = 0;
  lanes->Post(Lane::Interactive, [&] {
    running.Pass();
    finished = true;
  });
  // Captures of dropped tasks are let go of, not kept until the end.
  auto captured = std::make_shared<int>(0);
  for (int i = 0; i < 3; ++i) {
    lanes->Post(Lane::Interactive, [&queuedRan, captured] { ++queuedRan; });
  }
  lanes->PostUnique(Lane::Interactive, "queued", [&queuedRan, captured] { ++queuedRan; });
  // The first task must have started before Shutdown is called; if it were still queued it would
  // be dropped with the others, and finished would stay false.
  running.WaitReached();

  // Shutdown blocks until the running task ends, and only this thread opens the gate, so the call
  // needs a thread of its own.
  std::thread closer([&] { lanes->Shutdown(); });
  // Shutdown waits for the running task, which waits for the test: open it only once the
  // lanes have stopped taking work.
  for (int probe = 0; lanes->PostUnique(Lane::Tracker, "probe " + std::to_string(probe), [] {});
       ++probe) {
    std::this_thread::sleep_for(1ms);
  }
  running.Open();
  closer.join();

  EXPECT_TRUE(finished);
  EXPECT_EQ(queuedRan, 0);
  // Only the test's own pointer is left; the four queued tasks each held a copy.
  EXPECT_EQ(captured.use_count(), 1);
  EXPECT_FALSE(lanes->Running(Lane::Interactive, "queued"));
  lanes->Post(Lane::Interactive, [&] { ++queuedRan; });
  EXPECT_FALSE(lanes->PostUnique(Lane::Interactive, "late", [&] { ++queuedRan; }));
  EXPECT_TRUE(lanes->WaitIdleFor(0ms));
  lanes.reset();
  EXPECT_EQ(queuedRan, 0);
}

TEST(TaskLanes, StopReturnsAtOnceAndWaitIdleForTellsWhetherTheRunningTaskEnded) {
  TaskLanes lanes;
  Gate running;
  std::atomic<bool> queuedRan = false;
  lanes.Post(Lane::Tracker, [&] { running.Pass(); });
  lanes.Post(Lane::Tracker, [&] { queuedRan = true; });
  running.WaitReached();
  // Called on the thread that will open the gate: if Stop waited for the running task, as Shutdown
  // does, the test would never get further.
  lanes.Stop();
  EXPECT_FALSE(lanes.WaitIdleFor(20ms));
  running.Open();
  EXPECT_TRUE(lanes.WaitIdleFor(10s));
  EXPECT_FALSE(queuedRan);
}

// Posts a task after the process has lost the right to start threads; exits with 0 when
// the task ran and the lanes are idle afterwards.
[[noreturn]] void PostWithoutNewThreads() {
  TaskLanes lanes;  // a lane's thread starts with its first task
  // No more threads for this user; root is not held to the limit, so the process becomes
  // an ordinary user first.
  const rlimit none{1, 1};
  // Exit codes 3 and 4 tell a failed preparation from a failed check, which gives 1.
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(3);
  if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(4);
  // A plain bool is enough because the task is expected to run on this very thread.
  bool ran = false;
  lanes.Post(Lane::Interactive, [&] { ran = true; });
  const bool idle = lanes.WaitIdleFor(std::chrono::seconds(1));
  lanes.WaitIdle();
  ::_exit(ran && idle ? 0 : 1);
}

TEST(TaskLanesDeathTest, WithoutANewThreadTheTaskRunsOnThePostingThread) {
  // This style starts the test program afresh for the child, and the lowered limit and changed
  // user stay confined to that child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PostWithoutNewThreads(), ::testing::ExitedWithCode(0), "");
}

class NoProgram : public ProgramControl {
 public:
  void RemoveTrayIcon() override {}
  void EndProgram(int) override {}
};

// The order of the members matters: settings_ needs the path of folder_, and session_ is built
// from the members above it, so it stays last.
class InputRouterTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  ActivityLog log_;
  WindowState window_;
  GameRecords records_;
  ScriptedDialogs dialogs_;
  NoProgram program_;
  TaskLanes lanes_;
  SettingsFile settings_{folder_.Path()};
  RunContext session_{SystemClock::Instance(), log_,   window_,   records_, dialogs_,
                   program_,                lanes_, settings_, {}};
};

TEST_F(InputRouterTest, RunsQuickHandlersAtOnceAndOthersOnTheInteractiveLane) {
  InputRouter router;
  const auto caller = std::this_thread::get_id();
  std::thread::id quickThread, slowThread;
  router.On("a", ControlEvent::Clicked, [&](RunContext&, const ControlInput&) {
    quickThread = std::this_thread::get_id();
  }, InputRouter::Runs::AtOnce);
  router.On("a", ControlEvent::Clicked, [&](RunContext& s, const ControlInput& in) {
    slowThread = std::this_thread::get_id();
    // The router posts under the control's name as the key, which is what lets it refuse a second
    // input on a busy control.
    EXPECT_TRUE(s.lanes.Running(Lane::Interactive, "a"));
    s.log.LogActivity(in.control);
  });
  EXPECT_TRUE(router.Dispatch(session_, {"a", ControlEvent::Clicked}));
  // No handler is registered for a double click, so Dispatch answers false.
  EXPECT_FALSE(router.Dispatch(session_, {"a", ControlEvent::DoubleClicked}));
  lanes_.WaitIdle();
  EXPECT_EQ(quickThread, caller);
  EXPECT_NE(slowThread, caller);
  EXPECT_NE(log_.Text().find("]-a\r\n"), std::string::npos);
}

TEST_F(InputRouterTest, ASecondInputOnAControlWhoseWorkIsNotDoneIsRefused) {
  InputRouter router;
  Gate gate;
  std::atomic<int> first = 0, second = 0, other = 0;
  // Two handlers of one control run as one task, in order.
  router.On("sell", ControlEvent::Clicked, [&](RunContext&, const ControlInput&) {
    ++first;
    gate.Pass();
  });
  router.On("sell", ControlEvent::Clicked, [&](RunContext&, const ControlInput&) {
    // Runs within the same task as the handler above, after it, so the first count is already 1.
    EXPECT_EQ(first, 1);
    ++second;
  });
  router.On("buy", ControlEvent::Clicked, [&](RunContext&, const ControlInput&) { ++other; });

  EXPECT_TRUE(router.Dispatch(session_, {"sell", ControlEvent::Clicked}));
  // Dispatch answers true even for a refused click: its result tells that the control has a
  // handler for the event, not that the work was taken.
  EXPECT_TRUE(router.Dispatch(session_, {"sell", ControlEvent::Clicked}));  // queued: refused
  gate.WaitReached();
  EXPECT_TRUE(router.Dispatch(session_, {"sell", ControlEvent::Clicked}));  // running: refused
  EXPECT_TRUE(router.Dispatch(session_, {"buy", ControlEvent::Clicked}));   // queues behind
  gate.Open();
  lanes_.WaitIdle();
  // Three clicks on "sell" led to one run of both its handlers.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(other, 1);
  EXPECT_TRUE(log_.Text().empty()) << "a refused click is not logged";
}

}  // namespace
}  // namespace floravin
