/*
 * Drives a ClockTicker by hand with a manual clock and checks the run time it shows and the timed
 * operation it starts. A test fills the window's controls, sets the clock and calls Tick; the
 * ticker reads both and posts power requests to the task lanes. Because those requests run on
 * other threads, tests wait for the lanes to be idle before they count requests, exit codes or log
 * lines.
 */
#include "automation/clock_tick.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "window/control_layout.h"
#include "window/main_window_controls.h"
#include "log/activity_log.h"
#include "settings/settings_file.h"
#include "support/gate.h"
#include "support/recording_program.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

// A PowerControl that records the requests and answers as told; a gate, when given, holds
// each request until it is opened.
class RecordingPower final : public PowerControl {
 public:
  // Records the request before waiting at the gate, so one that still hangs is already counted.
  // The lock is released first; otherwise Requests() would block for as long as the gate is shut.
  PowerOutcome Request(PowerAction action) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(action);
    }
    if (gate) gate->Pass();
    return outcome;
  }
  std::vector<PowerAction> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  // Request reads outcome and gate without the lock, so set them before a tick can post a request.
  PowerOutcome outcome{true, {}};
  testing::Gate* gate = nullptr;

 private:
  mutable std::mutex mutex_;
  std::vector<PowerAction> requests_;
};

using Actions = std::vector<PowerAction>;

TEST(FormatRunTime, SecondsMinutesAndHours) {
  // Parts are not padded and fractions are dropped. Hours do not roll over into days: 90061 s is
  // 25 * 3600 + 61, shown as 25:1:1.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0 秒"},     {59, "59 秒"},      {59.9, "59 秒"},   {60, "1:0"},
      {77, "1:17"},    {3599, "59:59"},    {3600, "1:0:0"},   {3725, "1:2:5"},
      {90061, "25:1:1"}, {360000, "100:0:0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatRunTime(c.seconds), c.text) << c.seconds;
}

class ClockTickTest : public ::testing::Test {
 protected:
  ClockTickTest() { FillInitialState(MainWindowLayout(), window_); }
  // Runs before any member is destroyed. power_ and ticker_ go before lanes_, so a task still
  // running then would use dead objects.
  ~ClockTickTest() override { lanes_.WaitIdle(); }

  // Ticks the timed operation for the operation at index (of 关机, 重启, 注销, 关闭软件).
  void ArmTimedOperation(int index, const char* hour, const char* minute) {
    window_.SetChecked(kTimedOperationBox, true);
    window_.SetIndex(kTimedOperationChoice, index);
    window_.SetText(kTimedOperationHour, hour);
    window_.SetText(kTimedOperationMinute, minute);
  }
  // One tick at that time of 2024-05-01, the tasks it posted done.
  void TickAt(int hour, int minute, int second) {
    clock_.SetLocal(LocalTime{2024, 5, 1, hour, minute, second});
    ticker_.Tick();
    lanes_.WaitIdle();
  }
  // Keeps what follows the first "]-" of each line, so the time stamp does not matter; lines
  // without it, such as the empty piece after the last line break, are dropped.
  std::vector<std::string> LogMessages() const {
    std::vector<std::string> messages;
    for (const std::string& line : Split(log_.Text(), "\r\n")) {
      const auto start = line.find("]-");
      if (start != std::string::npos) messages.push_back(line.substr(start + 2));
    }
    return messages;
  }

  // Members are built in this order, and later ones take earlier ones: log_ the clock, settings_
  // the folder, session_ nearly all, ticker_ the session and power_. Keep the order when adding
  // one.
  ManualClock clock_{LocalTime{2024, 5, 1, 23, 4, 58}};
  ActivityLog log_{clock_};
  WindowState window_;
  GameRecords records_;
  ScriptedDialogs dialogs_;
  testing::RecordingProgram program_;
  TaskLanes lanes_;
  testing::TempFolder folder_;
  SettingsFile settings_{folder_.Path()};
  RunContext session_{clock_,   log_,   window_,   records_,
                   dialogs_, program_, lanes_, settings_,
                   ServiceAddresses::AllAt("http://127.0.0.1:9")};
  RecordingPower power_;
  std::atomic<std::int64_t> startTick_{0};
  std::atomic<int> countdowns_{0};
  ClockTicker ticker_{session_, startTick_, [this](RunContext&) { ++countdowns_; }, power_};
};

TEST_F(ClockTickTest, TheRunTimeCountsFromTheEndOfTheStartUp) {
  ticker_.Tick();
  EXPECT_EQ(window_.Text(kRunTimeLabel), "") << "nothing to show before the start-up ended";

  clock_.Advance(5000ms);
  startTick_ = clock_.TickMs();
  window_.SetText(kStartTimeLabel, "2024-5-1 23:5:3");
  // Each step adds to the one before: 60000 ms + 17000 ms = 77 s, shown as 1:17, and 3648000 ms
  // more make 3725 s, shown as 1:2:5.
  const struct {
    std::chrono::milliseconds later;
    const char* shown;
  } steps[] = {{0ms, "0 秒"}, {59999ms, "59 秒"}, {1ms, "1:0"}, {17000ms, "1:17"},
               {3648000ms, "1:2:5"}};
  for (const auto& step : steps) {
    clock_.Advance(step.later);
    ticker_.Tick();
    EXPECT_EQ(window_.Text(kRunTimeLabel), step.shown);
  }
  // One tick before the start-up ended and five in the loop.
  EXPECT_EQ(countdowns_, 6) << "the gardens count down on every tick";
}

// "关闭软件" at 23:05: not at 23:04:59; at 23:05:00 the program ends, once.
TEST_F(ClockTickTest, CloseTheProgramEndsItAtTheFirstTickOfTheChosenMinute) {
  ArmTimedOperation(3, "23", "5");
  TickAt(23, 4, 59);
  EXPECT_TRUE(program_.ExitCodes().empty());
  TickAt(23, 5, 0);
  EXPECT_EQ(program_.ExitCodes(), std::vector<int>{0});
  TickAt(23, 5, 1);
  EXPECT_EQ(program_.ExitCodes(), std::vector<int>{0}) << "ended once";
  EXPECT_TRUE(power_.Requests().empty());
}

TEST_F(ClockTickTest, PowerRequestsGoOutOnEveryTickOfTheChosenMinute) {
  const struct {
    int index;
    const char* name;
    PowerAction action;
  } cases[] = {{0, "关机", PowerAction::PowerOff},
               {1, "重启", PowerAction::Reboot},
               {2, "注销", PowerAction::LogOff}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder and ticker for each case, since all cases use the same times and the counts
    // must start from zero. The ticker gets an empty countdown function and must manage without
    // it.
    RecordingPower power;
    ClockTicker ticker(session_, startTick_, {}, power);
    ArmTimedOperation(c.index, "7", "30");
    for (const LocalTime t : {LocalTime{2024, 5, 1, 7, 29, 59}, LocalTime{2024, 5, 1, 7, 30, 0},
                              LocalTime{2024, 5, 1, 7, 30, 1}, LocalTime{2024, 5, 1, 7, 30, 59},
                              LocalTime{2024, 5, 1, 7, 31, 0}, LocalTime{2024, 5, 1, 8, 30, 0}}) {
      clock_.SetLocal(t);
      ticker.Tick();
      // An unanswered request is not sent again, so each must finish before the next tick for the
      // count to hold.
      lanes_.WaitIdle();
    }
    // Three of the six times lie in 7:30; 8:30 matches the minute but not the hour.
    EXPECT_EQ(power.Requests(), Actions(3, c.action));
    EXPECT_TRUE(program_.ExitCodes().empty());
  }
}

TEST_F(ClockTickTest, WithTheBoxClearNothingHappensAtTheChosenTime) {
  ArmTimedOperation(0, "23", "5");
  // ArmTimedOperation ticks the box, so it has to be cleared afterwards.
  window_.SetChecked(kTimedOperationBox, false);
  TickAt(23, 5, 0);
  ArmTimedOperation(3, "23", "5");
  window_.SetChecked(kTimedOperationBox, false);
  TickAt(23, 5, 1);
  EXPECT_TRUE(power_.Requests().empty());
  EXPECT_TRUE(program_.ExitCodes().empty());
}

TEST_F(ClockTickTest, EmptyBoxesMeanMidnightAndNoChoiceEndsTheProgram) {
  // Both "" and "x" count as 0, giving 0:00. At 0:01 the minute differs, so nothing happens;
  // 0:00:30 is enough, as the tick need not fall on second 0.
  ArmTimedOperation(-1, "", "x");
  TickAt(0, 1, 0);
  EXPECT_TRUE(program_.ExitCodes().empty());
  TickAt(0, 0, 30);
  EXPECT_EQ(program_.ExitCodes(), std::vector<int>{0});
}

// No logind (or a refusal): tried again every second of the minute, one log line a minute.
TEST_F(ClockTickTest, ARefusedRequestIsRetriedEachSecondAndLoggedOncePerMinute) {
  power_.outcome = {false, "无法连接系统的 D-Bus 总线 (No such file or directory)"};
  ArmTimedOperation(0, "23", "5");
  for (int second = 0; second < 5; ++second) TickAt(23, 5, second);
  EXPECT_EQ(power_.Requests(), Actions(5, PowerAction::PowerOff));
  const std::vector<std::string> once = {
      "自动关机失败: 无法连接系统的 D-Bus 总线 (No such file or directory),本分钟内每秒重试"};
  EXPECT_EQ(LogMessages(), once);

  // The next day at the same time: another try, another line.
  clock_.SetLocal(LocalTime{2024, 5, 2, 23, 5, 0});
  ticker_.Tick();
  lanes_.WaitIdle();
  EXPECT_EQ(power_.Requests().size(), 6u);
  // Hour and minute equal yesterday's, so the once-a-minute rule for the log must also tell the
  // days apart.
  EXPECT_EQ(LogMessages().size(), 2u);
  EXPECT_TRUE(program_.ExitCodes().empty());
}

// The tick never waits for the system's answer, and an unanswered request is not asked again.
TEST_F(ClockTickTest, ATickNeverWaitsForAPowerRequest) {
  testing::Gate answer;
  power_.gate = &answer;
  ArmTimedOperation(1, "23", "5");
  clock_.SetLocal(LocalTime{2024, 5, 1, 23, 5, 0});
  ticker_.Tick();
  // Makes sure the request is hanging before the further ticks; without this they might run before
  // the task had started.
  ASSERT_TRUE(answer.WaitReached());
  for (int i = 0; i < 3; ++i) ticker_.Tick();  // returns although the request hangs
  EXPECT_TRUE(lanes_.Running(Lane::Interactive, kTimedOperationTask));
  // Must come before WaitIdle, which would otherwise wait forever for the held request.
  answer.Open();
  lanes_.WaitIdle();
  EXPECT_EQ(power_.Requests(), Actions{PowerAction::Reboot});
}

}  // namespace
}  // namespace floravin
