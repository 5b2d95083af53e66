#pragma once

#include <cstdint>
#include <string>

#include "base/run_context.h"

// The status bar 显示_状态信息 as the view of the run's counters (session.counters): seven
// value parts, each beside its caption. Game work adds through AddToCounter, which writes the
// part in the same step; the counters are read from the record, never from the bar.
namespace floravin {

// Adds amount to the counter in one step (held at the ends of the int64 range) and shows the
// new total in its part of the status bar; returns the new total.
std::int64_t AddToCounter(RunContext& session, RunCounter counter, std::int64_t amount);

// Every counter with its caption, on one line, for a log that outlives the window:
// "状态信息: 收获数量 3 收获总价 60 偷取数量 1 偷取总价 20 整体收入 80 获取经验 2 获取魅力 1".
std::string StatusCountersLine(const RunContext& session);

// count × price, held at the ends of the int64 range.
std::int64_t CountTimesPrice(std::int64_t count, std::int64_t price);

}  // namespace floravin
