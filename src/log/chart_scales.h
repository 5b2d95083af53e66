#pragma once

#include <cstdint>

// Scales for the statistics charts: value axes whose ticks are round numbers, and time axes
// whose ticks fall on whole minutes, so that no two tick labels read the same.
namespace floravin {

// An axis from low to high with a tick every step; low and high are multiples of step.
struct ValueScale {
  std::int64_t low = 0, high = 0, step = 1;
  friend bool operator==(const ValueScale&, const ValueScale&) = default;
};

// The scale for values from smallest to largest: a step of 1, 2 or 5 times a power of ten,
// at most maxTicks ticks. A flat series (smallest == largest) lies in the middle of a range of
// its own size (±1/50 of its value, at least ±10). Values that are not negative keep the
// scale at 0 or above.
ValueScale NiceValueScale(std::int64_t smallest, std::int64_t largest, int maxTicks = 6);

// The scale with one step more below and above where a value lies on its bottom or top line,
// so that the marker drawn there is not cut in half by the plot's edge (0 stays the bottom of
// a scale that starts there).
ValueScale WithRoomForMarkers(ValueScale scale, std::int64_t smallest, std::int64_t largest);

// A time axis in whole minutes (Unix time): from start to end with a tick every stepMinutes
// (1, 2, 5, 10, 15, 30 minutes, 1, 2, 3, 6, 12 hours or whole days), start and end multiples
// of the step (in local time, offsetMinutes east of UTC), at most maxTicks ticks; a single
// minute gets a span of one step.
struct TimeScale {
  std::int64_t start = 0, end = 0, stepMinutes = 1;
  friend bool operator==(const TimeScale&, const TimeScale&) = default;
};
TimeScale NiceTimeScale(std::int64_t firstMinute, std::int64_t lastMinute,
                        std::int64_t offsetMinutes, int maxTicks = 7);

}  // namespace floravin
