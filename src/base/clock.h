#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace floravin {

// A calendar time on the local clock, each field as a plain number.
struct LocalTime {
  int year = 1970;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// The program's only source of time, so tests and the local server can fix or move it.
class Clock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~Clock() = default;
  // Wall-clock now.
  virtual TimePoint Now() const = 0;
  // Milliseconds on a monotonic counter (the program's "tick count").
  virtual std::int64_t TickMs() const = 0;
  // Now() on the local calendar.
  LocalTime Local() const;
  // Seconds since the Unix epoch.
  std::int64_t UnixSeconds() const;

  // Listeners hear when the clock is set or moved by hand, so that whatever sleeps until a
  // tick count (the timer scheduler) can look again. A clock that runs by itself never
  // calls them. A listener runs on the thread that moved the clock and must not move it.
  using ChangeListener = std::function<void()>;
  virtual int SubscribeChanges(ChangeListener listener) const {
    static_cast<void>(listener);
    return 0;
  }
  // After it returns the listener is not called any more (a call under way is waited for).
  virtual void UnsubscribeChanges(int id) const { static_cast<void>(id); }
};

LocalTime ToLocalTime(Clock::TimePoint t);
Clock::TimePoint FromLocalTime(const LocalTime& t);

class SystemClock final : public Clock {
 public:
  TimePoint Now() const override;
  std::int64_t TickMs() const override;
  static SystemClock& Instance();
};

// A clock that only moves when told to; thread-safe. Set and SetLocal move the wall clock
// alone; Advance moves it and the tick count together. Each of them tells the listeners.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(TimePoint start = TimePoint{});
  explicit ManualClock(const LocalTime& start);
  TimePoint Now() const override;
  std::int64_t TickMs() const override;
  void Set(TimePoint t);
  void SetLocal(const LocalTime& t);
  void Advance(std::chrono::milliseconds d);

  int SubscribeChanges(ChangeListener listener) const override;
  void UnsubscribeChanges(int id) const override;

 private:
  void TellListeners();

  mutable std::mutex mutex_;
  TimePoint now_;
  std::int64_t tick_ = 0;
  mutable std::mutex listenersMutex_;  // held while listeners are called
  mutable std::map<int, ChangeListener> listeners_;
  mutable int nextListener_ = 1;
};

}  // namespace floravin
