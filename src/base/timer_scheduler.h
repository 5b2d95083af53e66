#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/clock.h"

namespace floravin {

// Named timers on a clock's tick count (Clock::TickMs). Each timer has an interval in
// milliseconds (0: stopped) and a handler that runs once per interval. Handlers must be
// quick: they post work to a lane or change something in memory, and never wait on the
// network, so one late handler never holds up the others.
//
//   TimerScheduler timers(clock);
//   timers.Add("时钟_整体计算", 1000, [&] { lanes.PostUnique(Lane::Tracker, "时钟_整体计算", tick); });
//   timers.SetInterval("时钟_扫描好友", minutes * 60000);  // re-armed from now; 0 stops it
//   timers.Start();   // the program: a thread sleeps until the next tick is due
//   timers.RunDue();  // tests: run what is due at the clock's tick count now, on this thread
//
// A tick runs at most once per interval: a timer whose tick comes late (a stalled machine, a
// clock moved far ahead) runs once and is then due one interval after the moment it ran, so
// ticks never pile up. Handlers never run at the same time as each other. A handler may
// change intervals, its own timer's included (what it sets counts over the usual re-arming),
// and may call Stop, but not RunDue.
class TimerScheduler {
 public:
  using Handler = std::function<void()>;
  // Told about a handler that threw (on the thread that ran it); the timer keeps running.
  using FailureHandler = std::function<void(const std::string& timer, const std::string& what)>;

  explicit TimerScheduler(const Clock& clock, FailureHandler onFailure = {});
  // Stop().
  ~TimerScheduler();
  TimerScheduler(const TimerScheduler&) = delete;
  TimerScheduler& operator=(const TimerScheduler&) = delete;

  // Adds a timer, or gives the timer of that name a new handler and interval. Its first tick
  // comes intervalMs after now; 0 or less leaves it stopped.
  void Add(std::string name, std::int64_t intervalMs, Handler handler);
  // Re-arms a timer: its next tick comes intervalMs after now; 0 or less stops it. Unknown
  // names are ignored. Intervals too long for the tick count are held at its end (never due).
  void SetInterval(std::string_view name, std::int64_t intervalMs);
  // The timer's interval; 0 when it is stopped or unknown.
  std::int64_t Interval(std::string_view name) const;
  // The tick count at which the timer is next due; nothing when it is stopped or unknown.
  std::optional<std::int64_t> NextDue(std::string_view name) const;

  // Runs, on the calling thread, every timer that is due at the clock's tick count now,
  // earliest first (timers due at the same moment in the order they were added); each runs
  // at most once per call. Returns how many ran. For a scheduler whose thread is not started
  // (tests drive the timers this way).
  int RunDue();

  // Starts the thread that sleeps until the next tick is due and runs it. A change of an
  // interval, and a clock that is moved by hand, wake it to look again. Once only.
  void Start();
  // Ends the thread after the handler it may be running; returns at once when called from a
  // handler (the thread then ends after it, and the destructor joins it).
  void Stop();

 private:
  struct Timer {
    std::string name;
    std::int64_t interval = 0;  // 0: stopped
    std::int64_t due = 0;       // tick count of the next tick, while running
    Handler handler;
  };

  Timer* Find(std::string_view name);
  const Timer* Find(std::string_view name) const;
  void Arm(Timer& timer, std::int64_t now, std::int64_t intervalMs);
  void Run(const std::string& name, const Handler& handler) const;
  std::optional<std::int64_t> EarliestDueLocked() const;
  void Work();

  const Clock& clock_;
  const FailureHandler onFailure_;
  std::mutex runMutex_;  // held while handlers run: one at a time
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Timer> timers_;  // in the order they were added
  bool changed_ = false;       // something the sleeping thread must look at again
  bool stopping_ = false;
  std::thread worker_;
  int clockListener_ = 0;
};

}  // namespace floravin
