/*
 * Checks when timers fall due, in what order they run and how the scheduler's own thread behaves.
 * Most tests move a ManualClock by hand and call RunDue, which runs the due handlers on the spot
 * and returns how many ran. The last three start the scheduler's thread instead and wait on Ticks,
 * which collects the names of the timers that ran. Due times are on the clock's millisecond count:
 * the time of arming plus the interval.
 */
#include "base/timer_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace floravin {
namespace {

using namespace std::chrono_literals;

// The names of the timers that ran, in order, from any thread; a test can wait for a count.
class Ticks {
 public:
  // The handler keeps a copy of the name but only a pointer to this object, so the Ticks must live
  // as long as the handler may still run.
  TimerScheduler::Handler Of(std::string name) {
    return [this, name] {
      std::lock_guard lock(mutex_);
      names_.push_back(name);
      changed_.notify_all();
    };
  }
  std::vector<std::string> Names() const {
    std::lock_guard lock(mutex_);
    return names_;
  }
  // Takes the lock by way of Names, so it must not be called with mutex_ held; WaitFor therefore
  // reads names_ directly.
  std::size_t Count() const { return Names().size(); }
  // True once at least count ticks are in, including those that came before the call; false if the
  // limit passes first.
  bool WaitFor(std::size_t count, std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return names_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
};

using Names = std::vector<std::string>;

TEST(TimerScheduler, ATimerTicksOncePerIntervalFromWhenItWasArmed) {
  ManualClock clock;
  clock.Advance(500ms);
  TimerScheduler timers(clock);
  Ticks ticks;
  timers.Add("时钟_整体计算", 1000, ticks.Of("时钟_整体计算"));
  // Armed at 500, so due at 500 + 1000 = 1500, not at a round 1000.
  EXPECT_EQ(timers.NextDue("时钟_整体计算"), 1500);

  EXPECT_EQ(timers.RunDue(), 0);
  clock.Advance(999ms);
  EXPECT_EQ(timers.RunDue(), 0);
  clock.Advance(1ms);
  EXPECT_EQ(timers.RunDue(), 1);
  EXPECT_EQ(timers.RunDue(), 0) << "one tick per interval, however often it is asked";
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1000ms);
    EXPECT_EQ(timers.RunDue(), 1);
  }
  EXPECT_EQ(ticks.Count(), 4u);
  // The ticks came at 1500, 2500, 3500 and 4500.
  EXPECT_EQ(timers.NextDue("时钟_整体计算"), 5500);
}

TEST(TimerScheduler, IntervalsChangeAtRunTimeAndZeroStops) {
  ManualClock clock;
  TimerScheduler timers(clock);
  Ticks ticks;
  timers.Add("时钟_扫描好友", 0, ticks.Of("时钟_扫描好友"));
  EXPECT_EQ(timers.Interval("时钟_扫描好友"), 0);
  EXPECT_EQ(timers.NextDue("时钟_扫描好友"), std::nullopt);
  clock.Advance(100000ms);
  EXPECT_EQ(timers.RunDue(), 0) << "a stopped timer never ticks";

  // Armed: the first tick one whole interval after the arming.
  timers.SetInterval("时钟_扫描好友", 60000);
  EXPECT_EQ(timers.Interval("时钟_扫描好友"), 60000);
  // Armed at 100000, so 100000 + 60000. The time spent stopped does not count.
  EXPECT_EQ(timers.NextDue("时钟_扫描好友"), 160000);
  clock.Advance(30000ms);
  // Re-armed half-way: counted afresh from now.
  timers.SetInterval("时钟_扫描好友", 20000);
  clock.Advance(19999ms);
  // Re-armed at 130000 for 20000, so due at 150000; it is now 149999.
  EXPECT_EQ(timers.RunDue(), 0);
  clock.Advance(1ms);
  EXPECT_EQ(timers.RunDue(), 1);

  timers.SetInterval("时钟_扫描好友", 0);
  clock.Advance(100000ms);
  EXPECT_EQ(timers.RunDue(), 0);
  timers.SetInterval("时钟_扫描好友", -5);
  EXPECT_EQ(timers.Interval("时钟_扫描好友"), 0) << "less than 0 is stopped";
  timers.SetInterval("没有这个", 1000);
  EXPECT_EQ(timers.Interval("没有这个"), 0) << "unknown names are ignored";
  // Only the tick at 150000 ever ran.
  EXPECT_EQ(ticks.Count(), 1u);
}

TEST(TimerScheduler, ALateTimerRunsOnceAndDoesNotPileUp) {
  ManualClock clock;
  TimerScheduler timers(clock);
  Ticks ticks;
  timers.Add("时钟_显示计算", 1000, ticks.Of("时钟_显示计算"));
  clock.Advance(5500ms);  // five periods gone by
  EXPECT_EQ(timers.RunDue(), 1);
  EXPECT_EQ(timers.RunDue(), 0);
  // The tick due at 1000 ran at 5500, more than a period late, so the beat starts again from
  // there: 5500 + 1000.
  EXPECT_EQ(timers.NextDue("时钟_显示计算"), 6500) << "one period after the late tick";
  // Within a period of its due time it keeps its beat.
  clock.Advance(1300ms);  // 6800
  EXPECT_EQ(timers.RunDue(), 1);
  // Due at 6500 and run at 6800, only 300 late, so the next is 6500 + 1000 and not 7800.
  EXPECT_EQ(timers.NextDue("时钟_显示计算"), 7500);
}

TEST(TimerScheduler, DueTimersRunEarliestFirstAndTiesInTheOrderAdded) {
  ManualClock clock;
  TimerScheduler timers(clock);
  Ticks ticks;
  timers.Add("b", 3000, ticks.Of("b"));
  timers.Add("a", 2000, ticks.Of("a"));
  timers.Add("c", 3000, ticks.Of("c"));
  clock.Advance(3000ms);
  EXPECT_EQ(timers.RunDue(), 3);
  // "a" was due at 2000 and goes first although added second; "b" and "c" tie at 3000 and keep the
  // order of adding.
  EXPECT_EQ(ticks.Names(), (Names{"a", "b", "c"}));
}

// The keep-alive's way: each tick draws the next interval.
TEST(TimerScheduler, AHandlerMayReArmItsOwnTimer) {
  ManualClock clock;
  TimerScheduler timers(clock);
  // One entry for each of the four runs. The last sets the due time to 331000 + 100000 = 431000,
  // beyond the 400 seconds of the loop, so no fifth run reads past the end.
  std::vector<std::int64_t> next = {90000, 61000, 120000, 100000};
  std::vector<std::int64_t> ranAt;
  timers.Add("时钟_保持连接", 60000, [&] {
    ranAt.push_back(clock.TickMs());
    // The interval set inside the handler counts from this run: 60000 + 90000 = 150000, then +
    // 61000 = 211000.
    timers.SetInterval("时钟_保持连接", next[ranAt.size() - 1]);
  });
  for (int second = 0; second < 400; ++second) {
    clock.Advance(1000ms);
    timers.RunDue();
  }
  EXPECT_EQ(ranAt, (std::vector<std::int64_t>{60000, 150000, 211000, 331000}));
}

TEST(TimerScheduler, IntervalsTooLongForTheTickCountAreNeverDue) {
  ManualClock clock;
  clock.Advance(1000ms);
  TimerScheduler timers(clock);
  Ticks ticks;
  const std::int64_t longest = std::numeric_limits<std::int64_t>::max();
  timers.Add("时钟_扫描列表", longest, ticks.Of("时钟_扫描列表"));
  // 1000 plus the longest interval would overflow the 64-bit count, so the due time is held at the
  // largest value.
  EXPECT_EQ(timers.NextDue("时钟_扫描列表"), longest);
  clock.Advance(std::chrono::hours(24 * 365 * 100));
  EXPECT_EQ(timers.RunDue(), 0);
}

TEST(TimerScheduler, AHandlerThatThrowsIsToldAndItsTimerKeepsTicking) {
  ManualClock clock;
  std::vector<std::string> told;
  TimerScheduler timers(clock, [&](const std::string& timer, const std::string& what) {
    told.push_back(timer + ": " + what);
  });
  int calls = 0;
  timers.Add("时钟_整体计算", 1000, [&] {
    ++calls;
    throw std::runtime_error("坏了");
  });
  for (int i = 0; i < 2; ++i) {
    clock.Advance(1000ms);
    timers.RunDue();
  }
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(told, (Names{"时钟_整体计算: 坏了", "时钟_整体计算: 坏了"}));
}

// The program's thread sleeps until the next tick; a clock moved by hand wakes it.
TEST(TimerScheduler, ItsThreadRunsTicksWhenAManualClockIsMoved) {
  ManualClock clock;
  TimerScheduler timers(clock);
  Ticks ticks;
  timers.Add("时钟_显示计算", 1000, ticks.Of("时钟_显示计算"));
  timers.Start();
  for (std::size_t i = 1; i <= 3; ++i) {
    clock.Advance(1000ms);
    // Each tick is awaited before the clock moves again. Two quick moves could otherwise be met by
    // a single late tick, and the count would fall short.
    ASSERT_TRUE(ticks.WaitFor(i)) << "tick " << i;
  }
  timers.Stop();
  clock.Advance(5000ms);
  // Due at 4000 with the clock at 8000: late by several periods, yet it runs once.
  EXPECT_EQ(timers.RunDue(), 1) << "after Stop only a hand runs the timers";
  EXPECT_EQ(ticks.Count(), 4u);
}

// On the system clock it sleeps for real; a changed interval wakes it to look again.
TEST(TimerScheduler, ItsThreadKeepsTimeOnTheSystemClockAndWakesOnChanges) {
  TimerScheduler timers(SystemClock::Instance());
  Ticks ticks;
  timers.Add("slow", 24 * 60 * 60 * 1000, ticks.Of("slow"));
  timers.Add("fast", 0, ticks.Of("fast"));
  timers.Start();
  // The thread now sleeps towards a tick a day away; arming another must wake it.
  timers.SetInterval("fast", 5);
  ASSERT_TRUE(ticks.WaitFor(3));
  timers.Stop();
  // "slow" is a day away, so a tick of it here would mean that waking for "fast" ran the wrong
  // timer.
  for (const std::string& name : ticks.Names()) EXPECT_EQ(name, "fast");
}

TEST(TimerScheduler, AHandlerMayStopItsScheduler) {
  ManualClock clock;
  auto timers = std::make_unique<TimerScheduler>(clock);
  Ticks ticks;
  timers->Add("时钟_显示计算", 1000, [&] {
    // Runs on the scheduler's own thread, which cannot join itself, so Stop has to return here and
    // leave the joining to the destructor.
    timers->Stop();
    // Noted after Stop, so once WaitFor returns the scheduler is already stopped and the next move
    // of the clock cannot bring a second tick.
    ticks.Of("stopped")();
  });
  timers->Start();
  clock.Advance(1000ms);
  ASSERT_TRUE(ticks.WaitFor(1));
  clock.Advance(1000ms);
  timers.reset();  // joins the thread that stopped itself
  EXPECT_EQ(ticks.Count(), 1u);
}

}  // namespace
}  // namespace floravin
