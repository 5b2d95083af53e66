/*
 * Replays short lists of steps on WorkState, and adds to RunCounters from several threads and at
 * the limits of a 64-bit integer. The expected phases follow from two facts: started work is
 * kWorking whatever sweeps are open, stopped work with a sweep open is kStopping, and stopped work
 * with none is kIdle.
 */
#include "base/run_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace floravin {
namespace {

TEST(WorkState, StepsThroughIdleWorkingAndStopping) {
  enum Step { kStart, kStop, kSweepBegins, kSweepEnds };
  // In the last row the stray end must not take the number of open sweeps below zero. If it did,
  // the beginning after it would only bring the number back to zero, and the phase would be kIdle
  // instead of kStopping.
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool lastAccepted;  // what the last Start or Stop returned (true for sweep steps)
    WorkPhase phase;
  } cases[] = {
      {"never started", {}, true, WorkPhase::kIdle},
      {"started", {kStart}, true, WorkPhase::kWorking},
      {"started twice", {kStart, kStart}, false, WorkPhase::kWorking},
      {"stopped without a sweep", {kStart, kStop}, true, WorkPhase::kIdle},
      {"stopped while idle", {kStop}, false, WorkPhase::kIdle},
      {"stopped during a sweep", {kStart, kSweepBegins, kStop}, true, WorkPhase::kStopping},
      {"the sweep ended after the stop", {kStart, kSweepBegins, kStop, kSweepEnds}, true,
       WorkPhase::kIdle},
      {"two sweeps, one ended", {kStart, kSweepBegins, kSweepBegins, kStop, kSweepEnds}, true,
       WorkPhase::kStopping},
      {"started again while stopping", {kStart, kSweepBegins, kStop, kStart}, true,
       WorkPhase::kWorking},
      {"a sweep outside work", {kSweepBegins}, true, WorkPhase::kStopping},
      {"an end without a beginning", {kSweepEnds, kSweepBegins}, true, WorkPhase::kStopping},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WorkState work;
    // Starts as true for the row without steps. Each step overwrites it, so a refused Start or
    // Stop shows only when it comes last.
    bool accepted = true;
    for (const Step step : c.steps) {
      switch (step) {
        case kStart: accepted = work.Start(); break;
        case kStop: accepted = work.Stop(); break;
        case kSweepBegins: work.SweepBegins(); accepted = true; break;
        case kSweepEnds: work.SweepEnds(); accepted = true; break;
      }
    }
    EXPECT_EQ(accepted, c.lastAccepted);
    EXPECT_EQ(work.Phase(), c.phase);
    EXPECT_EQ(work.Working(), c.phase == WorkPhase::kWorking);
    // A stop counts as requested while idle too, so a sweep begun outside work finds the signal
    // already set.
    EXPECT_EQ(work.StopRequested(), c.phase != WorkPhase::kWorking);
  }
}

// Threads adding at once lose no sum, and the view written with each total ends showing the
// last one: it is written in the same step as the addition.
TEST(RunCounters, ConcurrentAdditionsEndWithTheViewShowingTheTotal) {
  RunCounters counters;
  std::string shown = "0";  // guarded by the counters' own step
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        // The total is written to shown inside the callback. Writing it after Add returned would
        // let threads collide on the string, or let an older total land last.
        counters.Add(RunCounter::kStealValue, 3,
                     [&shown](std::int64_t total) { shown = std::to_string(total); });
      }
    });
  }
  // The threads use counters and shown by reference, so they must be finished before either is
  // read. The sum is 4 * 2000 * 3 = 24000.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counters.Value(RunCounter::kStealValue), 24000);
  EXPECT_EQ(shown, "24000");
  EXPECT_EQ(counters.Value(RunCounter::kStealCount), 0) << "the other counters stay";
}

TEST(RunCounters, TotalsStopAtTheEndsOfTheirRange) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
  RunCounters counters;
  EXPECT_EQ(counters.Add(RunCounter::kIncome, top), top);
  // Adding 5 at the top changes nothing, and the excess is not remembered: taking 5 away next
  // gives top - 5, not top.
  EXPECT_EQ(counters.Add(RunCounter::kIncome, 5), top);
  EXPECT_EQ(counters.Add(RunCounter::kIncome, -5), top - 5);
  // kCharm is still zero here, untouched by the additions to kIncome, so adding the lowest value
  // lands exactly on it.
  EXPECT_EQ(counters.Add(RunCounter::kCharm, bottom), bottom);
  EXPECT_EQ(counters.Add(RunCounter::kCharm, -1), bottom);
  EXPECT_EQ(counters.Value(RunCounter::kCharm), bottom);
}

}  // namespace
}  // namespace floravin
