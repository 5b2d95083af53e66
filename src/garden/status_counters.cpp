/*
 * Adds to the run's totals and mirrors them in the status bar, where captions and values
 * alternate. Counter n has its caption in part 2n and its value in part 2n + 1, so the order of
 * RunCounter must match the bar's layout.
 */
#include "garden/status_counters.h"

#include <limits>

#include "window/main_window_controls.h"
#include "window/window_state.h"

namespace floravin {
namespace {

// The bar's part that shows a counter's value; its caption is the part before it.
int ValuePart(RunCounter counter) { return 2 * static_cast<int>(counter) + 1; }

}  // namespace

std::int64_t AddToCounter(RunContext& session, RunCounter counter, std::int64_t amount) {
  return session.counters.Add(counter, amount, [&session, counter](std::int64_t total) {
    session.window.SetPart(kStatusBar, ValuePart(counter), std::to_string(total));
  });
}

std::string StatusCountersLine(const RunContext& session) {
  std::string line = "状态信息:";
  for (int i = 0; i < kRunCounterCount; ++i) {
    const auto counter = static_cast<RunCounter>(i);
    line += ' ' + session.window.Part(kStatusBar, ValuePart(counter) - 1) + ' ' +
            std::to_string(session.counters.Value(counter));
  }
  return line;
}

std::int64_t CountTimesPrice(std::int64_t count, std::int64_t price) {
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(count, price, &product)) return product;
  // An overflow means neither factor is 0, so comparing signs is enough: equal signs give the
  // maximum, different ones the minimum. The largest value times -2 gives the minimum.
  return (count < 0) == (price < 0) ? std::numeric_limits<std::int64_t>::max()
                                    : std::numeric_limits<std::int64_t>::min();
}

}  // namespace floravin
