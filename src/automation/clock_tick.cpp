#include "automation/clock_tick.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "window/main_window_controls.h"
#include "log/activity_log.h"
#include "text/text_ops.h"
#include "window/options.h"

namespace floravin {
namespace {

// One number per minute of the calendar, to tell the minutes apart.
std::int64_t MinuteNumber(const LocalTime& t) {
  return ((((static_cast<std::int64_t>(t.year) * 13 + t.month) * 32 + t.day) * 24 + t.hour) * 60) +
         t.minute;
}

}  // namespace

std::string FormatRunTime(double seconds) {
  // Truncated toward zero; what no clock can give (NaN, out of range) counts as 0.
  std::int64_t s = 0;
  if (std::isfinite(seconds) && std::fabs(seconds) < 9.0e18) s = static_cast<std::int64_t>(seconds);
  const std::int64_t m = s / 60;
  const std::int64_t sec = s % 60;
  if (m >= 60) {
    return std::to_string(m / 60) + ":" + std::to_string(m % 60) + ":" + std::to_string(sec);
  }
  if (m > 0) return std::to_string(m) + ":" + std::to_string(sec);
  return std::to_string(s) + " 秒";
}

ClockTicker::ClockTicker(RunContext& session, const std::atomic<std::int64_t>& startTick,
                         std::function<void(RunContext&)> countDownGardens, PowerControl& power)
    : session_(session),
      startTick_(startTick),
      countDownGardens_(std::move(countDownGardens)),
      power_(power) {}

void ClockTicker::InstallTimer(TimerScheduler& timers) {
  timers.Add(std::string(kClockTimer), kClockPeriodMs, [this] { Tick(); });
}

void ClockTicker::Tick() {
  if (countDownGardens_) countDownGardens_(session_);

  // The start tick is written before the start time's label, so a label with its text
  // means the tick is there.
  if (!session_.window.Text(kStartTimeLabel).empty()) {
    const std::int64_t elapsedMs = session_.clock.TickMs() - startTick_.load();
    session_.window.SetText(kRunTimeLabel,
                            FormatRunTime(static_cast<double>(std::max<std::int64_t>(elapsedMs, 0)) / 1000.0));
  }

  RunTimedOperation();
}

void ClockTicker::RunTimedOperation() {
  const WindowState& window = session_.window;
  if (!window.Checked(kTimedOperationBox) || session_.program.Ending()) return;
  const LocalTime now = session_.clock.Local();
  if (now.hour != WholeNumber(window, kTimedOperationHour) ||
      now.minute != WholeNumber(window, kTimedOperationMinute)) {
    return;
  }
  const std::string operation = ChosenText(window, kTimedOperationChoice);
  const std::int64_t minute = MinuteNumber(now);
  if (operation == "关机") {
    RequestPower(PowerAction::PowerOff, operation, minute);
  } else if (operation == "重启") {
    RequestPower(PowerAction::Reboot, operation, minute);
  } else if (operation == "注销") {
    RequestPower(PowerAction::LogOff, operation, minute);
  } else {
    // "关闭软件", or nothing chosen: the program ends at once (its settings written out).
    session_.program.EndProgram(0);
  }
}

void ClockTicker::RequestPower(PowerAction action, std::string_view name, std::int64_t minute) {
  session_.lanes.PostUnique(
      Lane::Interactive, std::string(kTimedOperationTask),
      [this, action, name = std::string(name), minute] {
        const PowerOutcome outcome = power_.Request(action);
        if (outcome.accepted) return;
        {
          std::lock_guard lock(toldMutex_);
          if (toldMinute_ == minute) return;
          toldMinute_ = minute;
        }
        session_.log.LogActivity("自动" + name + "失败: " + outcome.problem +
                                 ",本分钟内每秒重试");
      });
}

}  // namespace floravin
