#include "garden/status_counters.h"

#include <limits>

#include "window/main_window_controls.h"
#include "text/text_ops.h"

namespace floravin {

std::int64_t AddToCounter(WindowState& window, StatusCounter counter, std::int64_t amount) {
  return window.AddToPart(kStatusBar, static_cast<int>(counter), amount);
}

std::int64_t CounterValue(const WindowState& window, StatusCounter counter) {
  return TextToInt(window.Part(kStatusBar, static_cast<int>(counter)));
}

std::string StatusCountersLine(const WindowState& window) {
  std::string line = "状态信息:";
  for (const StatusCounter counter :
       {StatusCounter::kHarvestCount, StatusCounter::kHarvestValue, StatusCounter::kStealCount,
        StatusCounter::kStealValue, StatusCounter::kIncome, StatusCounter::kExperience,
        StatusCounter::kCharm}) {
    const int part = static_cast<int>(counter);
    line += ' ' + window.Part(kStatusBar, part - 1) + ' ' +
            std::to_string(CounterValue(window, counter));
  }
  return line;
}

std::int64_t CountTimesPrice(std::int64_t count, std::int64_t price) {
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(count, price, &product)) return product;
  return (count < 0) == (price < 0) ? std::numeric_limits<std::int64_t>::max()
                                    : std::numeric_limits<std::int64_t>::min();
}

}  // namespace floravin
