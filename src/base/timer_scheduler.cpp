/*
 * Keeps a list of named timers and runs those that have come due, on a background thread or on the
 * caller of RunDue. Adding or re-arming a timer sets its due tick and wakes the thread, which
 * sleeps towards the earliest due tick, calls RunDue and looks again. One mutex guards the list
 * and flags and is released while a handler runs; the other keeps RunDue passes apart and is taken
 * first. Stopping is final: Start does nothing afterwards.
 */
#include "base/timer_scheduler.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>
#include <utility>

#include "base/failure_of.h"

namespace floravin {
namespace {

// The longest the thread sleeps before it looks again; keeps the sleep far from any overflow
// of the system's clocks however distant the next tick is.
constexpr std::int64_t kLongestSleepMs = 60 * 60 * 1000;

// Clamps to the maximum only, which is enough because the intervals passed as b are positive.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return std::numeric_limits<std::int64_t>::max();
  return sum;
}

}  // namespace

TimerScheduler::TimerScheduler(const Clock& clock, FailureHandler onFailure)
    : clock_(clock), onFailure_(std::move(onFailure)) {}

TimerScheduler::~TimerScheduler() { Stop(); }

// The pointer leads into the vector, so it holds only while the mutex is held and no timer is
// added.
TimerScheduler::Timer* TimerScheduler::Find(std::string_view name) {
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [name](const Timer& timer) { return timer.name == name; });
  return it == timers_.end() ? nullptr : &*it;
}

const TimerScheduler::Timer* TimerScheduler::Find(std::string_view name) const {
  return const_cast<TimerScheduler*>(this)->Find(name);
}

// Needs the mutex held. A negative interval is stored as 0, the stopped state, in which the due
// tick is not consulted.
void TimerScheduler::Arm(Timer& timer, std::int64_t now, std::int64_t intervalMs) {
  timer.interval = std::max<std::int64_t>(intervalMs, 0);
  timer.due = timer.interval > 0 ? SaturatingAdd(now, timer.interval) : 0;
  changed_ = true;
}

void TimerScheduler::Add(std::string name, std::int64_t intervalMs, Handler handler) {
  const std::int64_t now = clock_.TickMs();
  {
    std::lock_guard lock(mutex_);
    Timer* timer = Find(name);
    if (!timer) {
      timers_.push_back(Timer{std::move(name), 0, 0, {}});
      timer = &timers_.back();
    }
    timer->handler = std::move(handler);
    Arm(*timer, now, intervalMs);
  }
  wake_.notify_all();
}

void TimerScheduler::SetInterval(std::string_view name, std::int64_t intervalMs) {
  const std::int64_t now = clock_.TickMs();
  {
    std::lock_guard lock(mutex_);
    Timer* timer = Find(name);
    if (!timer) return;
    Arm(*timer, now, intervalMs);
  }
  wake_.notify_all();
}

std::int64_t TimerScheduler::Interval(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Timer* timer = Find(name);
  return timer ? timer->interval : 0;
}

std::optional<std::int64_t> TimerScheduler::NextDue(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const Timer* timer = Find(name);
  if (!timer || timer->interval <= 0) return std::nullopt;
  return timer->due;
}

int TimerScheduler::RunDue() {
  std::lock_guard running(runMutex_);
  // Read once for the whole pass: every timer that runs is moved past this tick, so the loop ends
  // even if handlers take long.
  const std::int64_t now = clock_.TickMs();
  int ran = 0;
  for (;;) {
    std::string name;
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      Timer* next = nullptr;
      for (Timer& timer : timers_) {
        if (timer.interval <= 0 || timer.due > now) continue;
        // The strict comparison leaves the timer added first in front when two are due at the same
        // tick.
        if (!next || timer.due < next->due) next = &timer;
      }
      if (!next) return ran;
      // Re-armed before it runs, so that an interval the handler sets counts. The next tick
      // always lies after now: a timer runs once per call however late it is.
      std::int64_t following = SaturatingAdd(next->due, next->interval);
      // With due 1000 and interval 1000, a run at 1200 keeps the rhythm and is next due at 2000; a
      // run at 3500 has missed that, so the next is 4500.
      if (following <= now) following = SaturatingAdd(now, next->interval);
      next->due = following;
      name = next->name;
      // Copied because the handler runs unlocked and may replace itself or add timers, which can
      // move the list's elements.
      handler = next->handler;
    }
    Run(name, handler);
    ++ran;
  }
}

void TimerScheduler::Run(const std::string& name, const Handler& handler) const {
  if (!handler) return;
  const std::optional<std::string> what = FailureOf(handler);
  if (!what || !onFailure_) return;
  try {
    onFailure_(name, *what);
  } catch (...) {
    // The timers go on whatever the handler did.
  }
}

std::optional<std::int64_t> TimerScheduler::EarliestDueLocked() const {
  std::optional<std::int64_t> earliest;
  for (const Timer& timer : timers_) {
    if (timer.interval > 0 && (!earliest || timer.due < *earliest)) earliest = timer.due;
  }
  return earliest;
}

void TimerScheduler::Start() {
  {
    std::lock_guard lock(mutex_);
    if (worker_.joinable() || stopping_) return;
  }
  // Subscribed without holding the mutex, since the listener takes it.
  clockListener_ = clock_.SubscribeChanges([this] {
    {
      std::lock_guard lock(mutex_);
      changed_ = true;
    }
    wake_.notify_all();
  });
  std::lock_guard lock(mutex_);
  worker_ = std::thread([this] { Work(); });
}

void TimerScheduler::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // A handler on the worker thread cannot join its own thread, so it only leaves the flag set, and
  // the loop ends once the handler returns.
  if (!worker_.joinable() || worker_.get_id() == std::this_thread::get_id()) return;
  // Outside the lock: the clock may be calling the listener, which takes it.
  if (clockListener_ != 0) {
    clock_.UnsubscribeChanges(clockListener_);
    clockListener_ = 0;
  }
  worker_.join();
}

void TimerScheduler::Work() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    const std::optional<std::int64_t> due = EarliestDueLocked();
    const std::int64_t now = clock_.TickMs();
    if (due && *due <= now) {
      // RunDue locks the mutex itself, so it has to be free here.
      lock.unlock();
      RunDue();
      lock.lock();
      continue;
    }
    // Cleared while the mutex is held, before waiting. A change reported after the readings above
    // blocks until the wait releases the mutex, so its signal is not lost.
    changed_ = false;
    const auto woken = [this] { return stopping_ || changed_; };
    if (due) {
      // A tick five hours away gives one-hour sleeps; each timeout simply leads round the loop to
      // fresh readings.
      const std::int64_t sleep = std::min(*due - now, kLongestSleepMs);
      wake_.wait_for(lock, std::chrono::milliseconds(sleep), woken);
    } else {
      // With no timer armed there is nothing to time, so only a change or a stop ends the wait.
      wake_.wait(lock, woken);
    }
  }
}

}  // namespace floravin
