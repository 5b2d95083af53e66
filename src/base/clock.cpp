/*
 * Converts time points to local calendar fields and back through the C library, and implements two
 * clocks: one reads the system, the other holds its own wall time and tick count under a lock.
 * Moving the second clock releases that lock first and then calls the listeners.
 */
#include "base/clock.h"

#include <ctime>
#include <utility>

namespace floravin {

LocalTime ToLocalTime(Clock::TimePoint t) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

Clock::TimePoint FromLocalTime(const LocalTime& t) {
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0, so March 2024 is stored as 124 and 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // Minus one makes mktime work out whether daylight saving applies; the 0 left by tm{} would
  // claim standard time and shift summer times.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

LocalTime Clock::Local() const { return ToLocalTime(Now()); }

std::int64_t Clock::UnixSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
}

Clock::TimePoint SystemClock::Now() const { return std::chrono::system_clock::now(); }

std::int64_t SystemClock::TickMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SystemClock& SystemClock::Instance() {
  static SystemClock clock;
  return clock;
}

ManualClock::ManualClock(TimePoint start) : now_(start) {}
ManualClock::ManualClock(const LocalTime& start) : now_(FromLocalTime(start)) {}

Clock::TimePoint ManualClock::Now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

std::int64_t ManualClock::TickMs() const {
  std::lock_guard lock(mutex_);
  return tick_;
}

void ManualClock::Set(TimePoint t) {
  {
    std::lock_guard lock(mutex_);
    now_ = t;
  }
  // mutex_ is free again here, so a listener can call Now or TickMs without deadlocking.
  TellListeners();
}

void ManualClock::SetLocal(const LocalTime& t) { Set(FromLocalTime(t)); }

void ManualClock::Advance(std::chrono::milliseconds d) {
  {
    std::lock_guard lock(mutex_);
    now_ += d;
    tick_ += d.count();
  }
  TellListeners();
}

int ManualClock::SubscribeChanges(ChangeListener listener) const {
  std::lock_guard lock(listenersMutex_);
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ManualClock::UnsubscribeChanges(int id) const {
  std::lock_guard lock(listenersMutex_);
  listeners_.erase(id);
}

void ManualClock::TellListeners() {
  // Held through the calls, which makes UnsubscribeChanges wait for them; a listener must
  // therefore not subscribe or unsubscribe.
  std::lock_guard lock(listenersMutex_);
  for (auto& [id, listener] : listeners_) listener();
}

}  // namespace floravin
