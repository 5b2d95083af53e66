/*
 * Picks axis ends and tick steps for charts by rounding the data range outwards to multiples of a
 * step. Both scale functions widen the step until the rounded range fits into maxTicks - 1
 * intervals; values use 1-2-5 steps, times a fixed list and then whole days.
 */
#include "log/chart_scales.h"

#include <algorithm>
#include <cstdlib>

namespace floravin {
namespace {

// The smallest 1, 2 or 5 times a power of ten that is at least raw.
std::int64_t NiceStep(std::int64_t raw) {
  // Tries 1, 2, 5, 10, 20, 50 and so on; a raw step of 19 gives 20.
  std::int64_t power = 1;
  while (true) {
    for (const std::int64_t factor : {1, 2, 5}) {
      if (factor * power >= raw) return factor * power;
    }
    power *= 10;
  }
}

std::int64_t FloorTo(std::int64_t value, std::int64_t step) {
  // Integer division rounds toward zero, so negative values with a remainder need one more step
  // down: -7 with step 5 gives -10, where the bare quotient would give -5.
  const std::int64_t q = value / step;
  return (value % step != 0 && value < 0 ? q - 1 : q) * step;
}

std::int64_t CeilTo(std::int64_t value, std::int64_t step) { return -FloorTo(-value, step); }

}  // namespace

ValueScale NiceValueScale(std::int64_t smallest, std::int64_t largest, int maxTicks) {
  if (largest < smallest) std::swap(smallest, largest);
  const bool notNegative = smallest >= 0;
  if (smallest == largest) {
    const std::int64_t pad = std::max<std::int64_t>(10, std::llabs(smallest) / 50);
    smallest -= pad;
    largest += pad;
  }
  // The padding of a flat series can pass zero: 3 becomes -7 to 13, which is cut to 0 to 13.
  if (notNegative) smallest = std::max<std::int64_t>(smallest, 0);
  const std::int64_t intervals = std::max(maxTicks - 1, 1);
  std::int64_t step =
      NiceStep(std::max<std::int64_t>((largest - smallest + intervals - 1) / intervals, 1));
  // Rounding the ends outwards may need one interval more than maxTicks allows.
  while ((CeilTo(largest, step) - FloorTo(smallest, step)) / step > intervals)
    step = NiceStep(step + 1);
  // For 19 to 101 and 6 ticks the first step is 20, but 0 to 120 takes 6 intervals where 5 are
  // allowed; step 50 gives 0 to 150.
  return {FloorTo(smallest, step), CeilTo(largest, step), step};
}

ValueScale WithRoomForMarkers(ValueScale scale, std::int64_t smallest, std::int64_t largest) {
  if (smallest == scale.low && scale.low != 0) scale.low -= scale.step;
  if (largest == scale.high) scale.high += scale.step;
  return scale;
}

TimeScale NiceTimeScale(std::int64_t firstMinute, std::int64_t lastMinute,
                        std::int64_t offsetMinutes, int maxTicks) {
  if (lastMinute < firstMinute) std::swap(firstMinute, lastMinute);
  const std::int64_t intervals = std::max(maxTicks - 1, 1);
  constexpr std::int64_t kSteps[] = {1, 2, 5, 10, 15, 30, 60, 120, 180, 360, 720, 1440};
  // Rounding is done in local minutes so that ticks fall on local hours and midnights; the offset
  // is taken off again on return.
  const std::int64_t first = firstMinute + offsetMinutes;
  const std::int64_t last = lastMinute + offsetMinutes;
  const auto fits = [&](std::int64_t step) {
    const std::int64_t start = FloorTo(first, step);
    const std::int64_t end = std::max(CeilTo(last, step), start + step);
    return (end - start) / step <= intervals;
  };
  std::int64_t step = 0;
  // The steps ascend, so the first that fits is the finest: minutes 61 to 200 with 7 ticks get
  // step 30, from 60 to 210.
  for (const std::int64_t candidate : kSteps) {
    if (fits(candidate)) {
      step = candidate;
      break;
    }
  }
  for (std::int64_t days = 2; step == 0; ++days) {
    if (fits(days * 1440)) step = days * 1440;
  }
  const std::int64_t start = FloorTo(first, step);
  const std::int64_t end = std::max(CeilTo(last, step), start + step);
  return {start - offsetMinutes, end - offsetMinutes, step};
}

}  // namespace floravin
