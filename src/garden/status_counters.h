#pragma once

#include <cstdint>
#include <string>

#include "window/window_state.h"

// The running totals of the status bar 显示_状态信息: seven value parts, each beside its
// caption, counted from 0 since the program started and never reset. Each addition is one
// step, so two threads adding to a counter never lose a sum.
namespace floravin {

enum class StatusCounter {
  kHarvestCount = 1,   // 收获数量
  kHarvestValue = 3,   // 收获总价
  kStealCount = 5,     // 偷取数量
  kStealValue = 7,     // 偷取总价
  kIncome = 9,         // 整体收入
  kExperience = 11,    // 获取经验: also what the care actions' experience cap reads
  kCharm = 13,         // 获取魅力
};

// Adds amount to the counter in one step (held at the ends of the int64 range); returns the
// new value.
std::int64_t AddToCounter(WindowState& window, StatusCounter counter, std::int64_t amount);
std::int64_t CounterValue(const WindowState& window, StatusCounter counter);

// Every counter with its caption, on one line, for a log that outlives the window:
// "状态信息: 收获数量 3 收获总价 60 偷取数量 1 偷取总价 20 整体收入 80 获取经验 2 获取魅力 1".
std::string StatusCountersLine(const WindowState& window);

// count × price, held at the ends of the int64 range.
std::int64_t CountTimesPrice(std::int64_t count, std::int64_t price);

}  // namespace floravin
