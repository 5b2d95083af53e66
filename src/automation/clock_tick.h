#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/power_control.h"
#include "base/run_context.h"
#include "window/window_state.h"
#include "base/timer_scheduler.h"

// The clock of the main window: once a second the growing times of the two garden lists count
// down, 显示_运行时间 shows how long the program has run since its start-up ended, and, while
// 辅助_自动操作 is ticked, the timed operation runs at the chosen hour and minute of the day:
// shut down, restart, log off, or close the program.
namespace floravin {

inline constexpr std::int64_t kClockPeriodMs = 1000;
// The power requests go out as tasks of the interactive lane under this key, one at a time.
inline constexpr std::string_view kTimedOperationTask = kTimedOperationBox;

// A run time as the window shows it: "S 秒" under a minute, "M:S" under an hour, else
// "H:M:S"; plain numbers without leading zeros, the seconds truncated to a whole number
// (59 → "59 秒", 77 → "1:17", 3725 → "1:2:5", 90061 → "25:1:1").
std::string FormatRunTime(double seconds);

// The once-a-second tick of 时钟_显示计算 for one signed-in run. The session, startTick and
// power must outlive it; the timers must be stopped and the lanes shut down before it goes.
class ClockTicker {
 public:
  // countDownGardens: the garden lists' countdown (WorkSteps::countDownGardens); empty skips it.
  // startTick: the clock's tick count at the end of the start-up (valid once 显示_启动时间
  // has its text).
  ClockTicker(RunContext& session, const std::atomic<std::int64_t>& startTick,
              std::function<void(RunContext&)> countDownGardens, PowerControl& power);
  ClockTicker(const ClockTicker&) = delete;
  ClockTicker& operator=(const ClockTicker&) = delete;

  // Adds 时钟_显示计算, every kClockPeriodMs.
  void InstallTimer(TimerScheduler& timers);

  // One tick, in this order: the gardens' countdown; 显示_运行时间 (left as it is until the
  // start-up has ended); the timed operation. On the timer thread; never waits: "关闭软件"
  // (or no choice at all) ends the program through ProgramControl::EndProgram(0), a power
  // request is posted to the interactive lane (one at a time). The timed operation fires on
  // every tick of the chosen minute, so a refused power request is tried again each second
  // of it; a refusal is logged once per minute.
  void Tick();

 private:
  void RunTimedOperation();
  void RequestPower(PowerAction action, std::string_view name, std::int64_t minute);

  RunContext& session_;
  const std::atomic<std::int64_t>& startTick_;
  const std::function<void(RunContext&)> countDownGardens_;
  PowerControl& power_;
  std::mutex toldMutex_;
  std::optional<std::int64_t> toldMinute_;  // the minute whose refusal is in the log
};

}  // namespace floravin
