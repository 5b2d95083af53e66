#include "automation/work_cycle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "window/main_window_controls.h"
#include "gamedata/player_profile.h"
#include "support/game_session.h"
#include "support/gate.h"
#include "window/window_state.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;
using Notes = std::vector<std::string>;

// Random numbers from a list, with a record of the ranges asked for.
class ListedRandom final : public RandomSource {
 public:
  // The numbers to give, in order; past them, the low end of the range asked for.
  void Give(std::deque<std::int64_t> values) {
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
  }
  std::int64_t Between(std::int64_t low, std::int64_t high) override {
    std::lock_guard lock(mutex_);
    ranges.emplace_back(low, high);
    const std::int64_t value = values_.empty() ? low : values_.front();
    if (!values_.empty()) values_.pop_front();
    return value;
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;

 private:
  std::mutex mutex_;
  std::deque<std::int64_t> values_;
};

// What the game work did, in order, from any thread.
class Journal {
 public:
  std::function<void(RunContext&)> Step(std::string name) {
    return [this, name](RunContext&) { Note(name); };
  }
  void Note(const std::string& what) {
    std::lock_guard lock(mutex_);
    notes_.push_back(what);
  }
  Notes Get() const {
    std::lock_guard lock(mutex_);
    return notes_;
  }
  int Count(const std::string& what) const {
    int n = 0;
    for (const std::string& note : Get()) n += note == what ? 1 : 0;
    return n;
  }

 private:
  mutable std::mutex mutex_;
  Notes notes_;
};

class WorkCycleTest : public test::GameSessionTest {
 protected:
  ~WorkCycleTest() override {
    for (auto& gate : gates_) gate->Open();
    lanes_.WaitIdle();
    timers_.Stop();
  }

  // Every step noted in the journal under its own name.
  WorkSteps NotingSteps() {
    WorkSteps steps;
    steps.fetchOwnGarden = journal_.Step("garden");
    steps.loadProfile = journal_.Step("profile");
    steps.loadFriendList = journal_.Step("friends");
    steps.friendSweep = journal_.Step("sweep");
    steps.trackerTick = journal_.Step("tracker");
    return steps;
  }
  // A step that notes itself and then waits at a gate (open by the end of the test).
  std::function<void(RunContext&)> GatedStep(std::string name, testing::Gate& gate) {
    return [this, name, &gate](RunContext&) {
      journal_.Note(name);
      gate.Pass();
    };
  }
  testing::Gate& NewGate() { return *gates_.emplace_back(std::make_unique<testing::Gate>()); }

  WorkCycle& Cycle(WorkSteps steps) {
    cycle_ = std::make_unique<WorkCycle>(session_, timers_, std::move(steps), random_);
    cycle_->InstallTimers();
    return *cycle_;
  }
  // Moves the clock on in steps of at most a second, running what is due after each and
  // letting the work it posted finish before the next step.
  void Pass(std::chrono::milliseconds total) { Move(total, true); }
  // The same without waiting for the work (while a gate holds some of it).
  void PassWithoutWaiting(std::chrono::milliseconds total) { Move(total, false); }
  void Move(std::chrono::milliseconds total, bool settle) {
    while (total > 0ms) {
      const auto step = std::min<std::chrono::milliseconds>(total, 1000ms);
      clock_.Advance(step);
      timers_.RunDue();
      if (settle) lanes_.WaitIdle();
      total -= step;
    }
  }
  std::int64_t Now() const { return clock_.TickMs(); }

  TimerScheduler timers_{clock_};
  ListedRandom random_;
  Journal journal_;
  std::vector<std::unique_ptr<testing::Gate>> gates_;
  std::unique_ptr<WorkCycle> cycle_;
};

TEST(TimerIntervalMs, MinutesOfTheBoxTimesSixtyThousand) {
  const struct {
    const char* text;
    std::int64_t ms;
  } cases[] = {
      {"300", 18000000},  {"20", 1200000}, {"1440", 86400000}, {"1", 60000},
      {"9999", 599940000},
      // Stopped: nothing, zero, no number, less than zero.
      {"", 0}, {"0", 0}, {"abc", 0}, {"-5", 0},
      // The whole-number value of the text: leading digits, blanks before them skipped.
      {"12abc", 720000}, {" 7", 420000},
      // A number no box can hold: held at the longest interval, a timer that never comes.
      {"99999999999999999999", 60000000000000}, {"1000000001", 60000000000000},
  };
  for (const auto& c : cases) EXPECT_EQ(TimerIntervalMs(c.text), c.ms) << '"' << c.text << '"';
}

TEST_F(WorkCycleTest, StartWorkArmsTheWorkTimersFromTheBoxesAndSweepsAtOnce) {
  WorkCycle& cycle = Cycle(NotingSteps());
  EXPECT_FALSE(Working(window_));
  EXPECT_TRUE(StopRequested(window_));
  clock_.Advance(5000ms);

  cycle.StartWork();
  EXPECT_TRUE(Working(window_));
  EXPECT_FALSE(window_.Enabled(kStartWorkButton));
  EXPECT_TRUE(window_.Enabled(kStopWorkButton));
  EXPECT_FALSE(StopRequested(window_));
  // The layout's defaults 300, 20 and 1440 minutes; each first tick a whole interval on.
  EXPECT_EQ(timers_.Interval(kFriendSweepTimer), 18000000);
  EXPECT_EQ(timers_.Interval(kOwnRefreshTimer), 1200000);
  EXPECT_EQ(timers_.Interval(kFriendListTimer), 86400000);
  EXPECT_EQ(timers_.NextDue(kFriendSweepTimer), 5000 + 18000000);
  EXPECT_EQ(timers_.NextDue(kOwnRefreshTimer), 5000 + 1200000);
  EXPECT_EQ(timers_.NextDue(kFriendListTimer), 5000 + 86400000);
  // The timers that always run are left as they were.
  EXPECT_EQ(timers_.Interval(kKeepAliveTimer), 60000);
  EXPECT_EQ(timers_.Interval(kTrackerTimer), 1000);

  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Get(), Notes{"sweep"});

  // Pressed again (two clicks before the button greyed out): nothing more.
  cycle.StartWork();
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Get(), Notes{"sweep"});
}

TEST_F(WorkCycleTest, AnEmptyOrZeroIntervalLeavesItsTimerStoppedAndTheSweepStillRuns) {
  window_.SetText(kFriendIntervalEdit, "0");
  window_.SetText(kOwnIntervalEdit, "abc");
  window_.SetText(kListIntervalEdit, "");
  WorkCycle& cycle = Cycle(NotingSteps());
  cycle.StartWork();
  EXPECT_EQ(timers_.Interval(kFriendSweepTimer), 0);
  EXPECT_EQ(timers_.Interval(kOwnRefreshTimer), 0);
  EXPECT_EQ(timers_.Interval(kFriendListTimer), 0);
  Pass(3min);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("sweep"), 1);
  EXPECT_EQ(journal_.Count("friends"), 0);
  EXPECT_EQ(journal_.Count("profile"), 0);
}

TEST_F(WorkCycleTest, StopWorkResetsTheButtonsAndTabAndStopsOnlyTheWorkTimers) {
  WorkCycle& cycle = Cycle(NotingSteps());
  cycle.StartWork();
  // As a sweep and a refresh leave them while they run.
  window_.SetEnabled(kMainTabs, false);
  window_.SetEnabled(kRefreshOwnButton, false);
  window_.SetEnabled(kClearLogButton, false);

  cycle.StopWork();
  EXPECT_FALSE(Working(window_));
  EXPECT_TRUE(StopRequested(window_)) << "the running sweep's stop signal";
  for (std::string_view enabled : {kMainTabs, kStartWorkButton, kRefreshOwnButton, kClearLogButton}) {
    EXPECT_TRUE(window_.Enabled(enabled)) << enabled;
  }
  EXPECT_FALSE(window_.Enabled(kStopWorkButton));
  EXPECT_EQ(timers_.Interval(kFriendSweepTimer), 0);
  EXPECT_EQ(timers_.Interval(kOwnRefreshTimer), 0);
  EXPECT_EQ(timers_.Interval(kFriendListTimer), 0);
  EXPECT_EQ(timers_.Interval(kKeepAliveTimer), 60000);
  EXPECT_EQ(timers_.Interval(kTrackerTimer), 1000);
}

TEST_F(WorkCycleTest, TheTimersRepeatTheWorkWhileWorkingAndNotAfterStop) {
  WorkSteps steps = NotingSteps();
  steps.fetchOwnGarden = {};  // the keep-alive stays out of the count
  steps.trackerTick = {};
  WorkCycle& cycle = Cycle(std::move(steps));
  window_.SetText(kFriendIntervalEdit, "2");
  window_.SetText(kOwnIntervalEdit, "3");
  window_.SetText(kListIntervalEdit, "5");
  cycle.StartWork();
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Get(), Notes{"sweep"});

  Pass(2min - 1ms);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("sweep"), 1) << "the first timer sweep comes a whole interval later";
  Pass(1ms);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("sweep"), 2);

  Pass(8min);  // 10 minutes in all
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("sweep"), 6);
  EXPECT_EQ(journal_.Count("profile"), 3);  // the refresh at 3, 6 and 9
  EXPECT_EQ(journal_.Count("friends"), 2);  // the list at 5 and 10

  cycle.StopWork();
  Pass(30min);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("sweep"), 6);
  EXPECT_EQ(journal_.Count("profile"), 3);
  EXPECT_EQ(journal_.Count("friends"), 2);
}

// One sweep at a time: a friend-timer tick while the sweep lane still runs the last sweep
// posts nothing and says so in the log.
TEST_F(WorkCycleTest, ASweepDueWhileTheLastOneStillRunsIsSkippedWithALogLine) {
  testing::Gate firstSweep;
  WorkSteps steps;
  std::atomic<int> sweeps{0};
  steps.friendSweep = [&](RunContext&) {
    if (++sweeps == 1) firstSweep.Pass();
  };
  WorkCycle& cycle = Cycle(std::move(steps));
  window_.SetText(kFriendIntervalEdit, "1");
  cycle.StartWork();
  ASSERT_TRUE(firstSweep.WaitReached());
  EXPECT_TRUE(lanes_.Running(Lane::Sweep, kFriendSweepTask));

  PassWithoutWaiting(1min);
  EXPECT_EQ(LogMessages(), Notes{"上一轮扫描好友尚未结束,本次跳过"});
  PassWithoutWaiting(1min);
  EXPECT_EQ(LogMessages(), (Notes{"上一轮扫描好友尚未结束,本次跳过", "上一轮扫描好友尚未结束,本次跳过"}));

  firstSweep.Open();
  lanes_.WaitIdle();
  EXPECT_EQ(sweeps, 1) << "the skipped ticks queued nothing";
  Pass(1min);
  lanes_.WaitIdle();
  EXPECT_EQ(sweeps, 2);
  EXPECT_EQ(LogMessages().size(), 2u);
}

TEST_F(WorkCycleTest, TheKeepAliveFetchesTheOwnGardenOnlyWhileIdleOnRandomIntervals) {
  random_.Give({120000, 60000, 90000, 75000});
  WorkSteps steps;
  steps.fetchOwnGarden = journal_.Step("garden");
  WorkCycle& cycle = Cycle(std::move(steps));

  Pass(60s - 1ms);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("garden"), 0);
  Pass(1ms);  // 60 s after the window opened
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("garden"), 1);
  EXPECT_EQ(timers_.NextDue(kKeepAliveTimer), Now() + 120000);

  Pass(120s);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("garden"), 2);
  EXPECT_EQ(timers_.NextDue(kKeepAliveTimer), Now() + 60000);

  // While working it only draws its next interval.
  window_.SetText(kFriendIntervalEdit, "");
  cycle.StartWork();
  Pass(60s);
  EXPECT_EQ(timers_.NextDue(kKeepAliveTimer), Now() + 90000);
  Pass(90s);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("garden"), 2);
  EXPECT_EQ(timers_.NextDue(kKeepAliveTimer), Now() + 75000);

  cycle.StopWork();
  Pass(75s);
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("garden"), 3);
  // Every draw asked for 60 to 120 seconds, both ends included.
  ASSERT_EQ(random_.ranges.size(), 5u);
  for (const auto& range : random_.ranges) {
    EXPECT_EQ(range, (std::pair<std::int64_t, std::int64_t>{60000, 120000}));
  }
}

TEST(SystemRandom, DrawsWithinBothEndsIncluded) {
  SystemRandom random;
  bool low = false, high = false;
  for (int i = 0; i < 2000 && !(low && high); ++i) {
    const std::int64_t value = random.Between(1, 3);
    ASSERT_GE(value, 1);
    ASSERT_LE(value, 3);
    low |= value == 1;
    high |= value == 3;
  }
  EXPECT_TRUE(low && high);
  EXPECT_EQ(random.Between(5, 5), 5);
}

// What the window went through: busy-panel and enabled changes, each as a short text.
class BusyRecorder {
 public:
  explicit BusyRecorder(WindowState& window) : window_(window) {
    id_ = window_.Subscribe([this](const std::string& control) {
      std::string event;
      if (control == WindowState::kWindow) {
        event = window_.Enabled(WindowState::kWindow) ? "enabled" : "disabled";
      } else if (control == kBusyPanel) {
        event = window_.Visible(kBusyPanel) ? "busy shown" : "busy hidden";
      } else {
        return;
      }
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    });
  }
  ~BusyRecorder() { window_.Unsubscribe(id_); }
  Notes Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  WindowState& window_;
  int id_ = 0;
  mutable std::mutex mutex_;
  Notes events_;
};

TEST_F(WorkCycleTest, RefreshOwnGardenFetchesTheGardenThenTheProfileBehindTheBusyPanel) {
  window_.SetChecked("辅助_自动送花", false);
  WorkSteps steps;
  steps.fetchOwnGarden = [this](RunContext& session) {
    journal_.Note("garden, window " +
                  std::string(session.window.Enabled(WindowState::kWindow) ? "enabled" : "disabled"));
  };
  steps.loadProfile = [this](RunContext& session) {
    journal_.Note("profile");
    LoadProfile(session);
  };
  WorkCycle& cycle = Cycle(std::move(steps));
  BusyRecorder recorder(window_);
  window_.SetVisible(kBusyPanel, false);

  cycle.RefreshOwnGarden();
  EXPECT_EQ(journal_.Get(), (Notes{"garden, window disabled", "profile"}));
  EXPECT_EQ(recorder.Events(), (Notes{"busy shown", "disabled", "enabled", "busy hidden"}));
  // The profile came from the game server.
  EXPECT_EQ(window_.Text(kPlayerNumberLabel), "10001");
  EXPECT_TRUE(server_.requests().LastTo("/cgi-bin/rosary0909_get_init_first_self").has_value());
}

TEST_F(WorkCycleTest, AFailedRefreshStepStillGivesTheWindowBack) {
  WorkSteps steps;
  steps.fetchOwnGarden = [](RunContext&) { throw std::runtime_error("没有回答"); };
  WorkCycle& cycle = Cycle(std::move(steps));
  EXPECT_THROW(cycle.RefreshOwnGarden(), std::runtime_error);
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  EXPECT_FALSE(window_.Visible(kBusyPanel));
}

TEST_F(WorkCycleTest, ButtonsRunTheCycleAndTheRefreshRunsOnTheInteractiveLane) {
  testing::Gate refresh;
  WorkSteps steps = NotingSteps();
  steps.loadProfile = GatedStep("profile", refresh);
  WorkCycle& cycle = Cycle(std::move(steps));
  InputRouter router;
  cycle.RegisterButtons(router);

  EXPECT_TRUE(router.Dispatch(session_, {std::string(kStartWorkButton), ControlEvent::Clicked}));
  EXPECT_TRUE(Working(window_));
  router.Dispatch(session_, {std::string(kRefreshOwnButton), ControlEvent::Clicked});
  ASSERT_TRUE(refresh.WaitReached());
  EXPECT_TRUE(lanes_.Running(Lane::Interactive, kRefreshOwnButton));
  // The own timer's tick while the button's refresh runs queues no second one.
  cycle.OwnRefreshTick();
  EXPECT_TRUE(router.Dispatch(session_, {std::string(kStopWorkButton), ControlEvent::Clicked}));
  EXPECT_FALSE(Working(window_)) << "the stop button takes effect while a refresh runs";
  refresh.Open();
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Count("profile"), 1);
  EXPECT_EQ(journal_.Count("sweep"), 1);
}

TEST_F(WorkCycleTest, TheListTimerReloadsTheFriendListOnTheSweepLane) {
  testing::Gate list;
  WorkSteps steps;
  steps.loadFriendList = GatedStep("friends", list);
  WorkCycle& cycle = Cycle(std::move(steps));
  window_.SetText(kListIntervalEdit, "1");
  cycle.StartWork();
  PassWithoutWaiting(1min);
  ASSERT_TRUE(list.WaitReached());
  EXPECT_TRUE(lanes_.Running(Lane::Sweep, kFriendListTimer));
  list.Open();
  lanes_.WaitIdle();
  EXPECT_EQ(journal_.Get(), Notes{"friends"});
}

// The tracker ticks every second whether working or not, and a tick never overlaps the last.
TEST_F(WorkCycleTest, TheTrackerTicksEverySecondOnItsLaneAndNeverOverlaps) {
  testing::Gate slowTick;
  std::atomic<int> ticks{0};
  WorkSteps steps;
  steps.trackerTick = [&](RunContext&) {
    if (++ticks == 2) slowTick.Pass();
  };
  Cycle(std::move(steps));
  Pass(1s);
  lanes_.WaitIdle();
  EXPECT_EQ(ticks, 1);
  PassWithoutWaiting(1s);
  ASSERT_TRUE(slowTick.WaitReached());
  EXPECT_TRUE(lanes_.Running(Lane::Tracker, kTrackerTimer));
  PassWithoutWaiting(3s);  // three ticks while the second one still runs
  slowTick.Open();
  lanes_.WaitIdle();
  EXPECT_EQ(ticks, 2);
  Pass(1s);
  lanes_.WaitIdle();
  EXPECT_EQ(ticks, 3);
}

}  // namespace
}  // namespace floravin
