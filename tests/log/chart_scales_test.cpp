// Chart scales: round value ticks, and time ticks on whole minutes that never read the same.
#include "log/chart_scales.h"

#include <gtest/gtest.h>

namespace floravin {
namespace {

TEST(NiceValueScale, TicksAreRoundAndCoverTheValues) {
  struct Case {
    std::int64_t smallest, largest;
    ValueScale expected;
  };
  const Case cases[] = {
      {5000, 5000, {4900, 5100, 50}},  // flat gold: in the middle of a range of its own
      {0, 0, {0, 10, 2}},              // flat experience at nothing: not below 0
      {4995, 5002, {4994, 5002, 2}},   // a few coins up and down
      {0, 38, {0, 40, 10}},            // no more 0/9/19/28/38
      {1802, 5300, {1000, 6000, 1000}},
      {-7, 12, {-10, 15, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.smallest) + ".." + std::to_string(c.largest));
    EXPECT_EQ(NiceValueScale(c.smallest, c.largest), c.expected);
  }
}

// A reading on the scale's bottom or top line gets a step of room; 0 stays the bottom.
TEST(WithRoomForMarkers, AReadingOnAnEndLineGetsAStepOfRoom) {
  struct Case {
    std::int64_t smallest, largest;
    ValueScale expected;
  };
  const Case cases[] = {
      {1200, 1860, {1000, 2000, 200}},  // experience from 1200: room below
      {1802, 5300, {1000, 6000, 1000}},  // neither on a line: as it was
      {1802, 6000, {1000, 7000, 1000}},  // on the top line: room above
      {0, 38, {0, 40, 10}},              // 0 at the bottom stays the bottom
      {-10, 12, {-15, 15, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.smallest) + ".." + std::to_string(c.largest));
    EXPECT_EQ(WithRoomForMarkers(NiceValueScale(c.smallest, c.largest), c.smallest, c.largest),
              c.expected);
  }
}

// Minutes as Unix time: 29 953 690 is 2026-12-14 04:10 UTC, 12:10 in Shanghai (+480).
TEST(NiceTimeScale, TicksFallOnWholeMinutesOfTheLocalClock) {
  constexpr std::int64_t kF = 29953690;
  struct Case {
    const char* what;
    std::int64_t first, last;
    TimeScale expected;
  };
  const Case cases[] = {
      {"one minute", kF, kF, {kF, kF + 1, 1}},
      {"two minutes", kF, kF + 1, {kF, kF + 1, 1}},
      {"ten minutes", kF, kF + 10, {kF, kF + 10, 2}},
      {"an hour", kF, kF + 61, {kF - 10, kF + 65, 15}},
      {"three days", kF, kF + 3 * 1440, {kF - 730, kF + 5030, 1440}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TimeScale scale = NiceTimeScale(c.first, c.last, 480);
    EXPECT_EQ(scale, c.expected);
    EXPECT_LE((scale.end - scale.start) / scale.stepMinutes, 6);
  }
}

}  // namespace
}  // namespace floravin
