#pragma once

#include <cstdint>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"

// Hoeing and sowing the user's own plots (BuySeed, for the seed a sowing lacks, is in
// seed_purchase.h).
namespace floravin {

// The kind of soil of a plot: water plots take only water plants, the others only the rest.
enum class PlotKind { kLand, kWater };

// The plant chosen in 自身_播种设置 (for ordinary plots) and in 自身_种水设置 (for water plots;
// 0 is 不种水生): the selected item's value, 0 when nothing is selected.
std::int64_t ChosenSowingPlant(const WindowState& window);
std::int64_t ChosenWaterPlant(const WindowState& window);

// The plant for a plot of that kind. A water plot: ChosenSowingPlant (SowPlot then takes the
// water plant). An ordinary plot: with 自身_自动选种 ticked, the plant that earns the most gold
// (or experience, as 自身_选种目标 says) per hour among those the player's level and gold
// allow, logged as "自动选种: " + name + " (" + why + ")"; when none is allowed, or the
// option is clear, the 自身_播种设置 plant.
std::int64_t PlantToSow(RunContext& session, PlotKind kind);

// Hoes own plot plotNo. Success adds the answer's expericeadd to 获取经验 and logs
// "为自己,第 " + plotNo + " 块地松土,增加经验: " + expericeadd; then, while 自身_自动播种 is
// ticked, sows the plot: an ordinary plot with the plant of PlantToSow, a water plot as
// SowPlot does. A refusal logs "为自己,第 " + plotNo + " 块地松土,失败!" and sows nothing.
// Blocks on the network.
void HoePlot(RunContext& session, std::int64_t plotNo, PlotKind kind);

// Sows own plot plotNo: an ordinary plot with plant, a water plot with the 自身_种水设置
// plant (nothing at all, no request and no line, while that is 不种水生). Success adds the
// answer's addexperice to 获取经验 and logs "为自己,第 " + plotNo + " 块地播种 " + name +
// "增加经验: " + addexperice. When an ordinary plot is refused for lack of seed (the refusal
// holds "足"), 自身_自动买种 is ticked and this is not the retry: logs
// "为自己,第 " + plotNo + " 块地播种 " + name + " ,种子不足,自动购买!", buys one seed and,
// when that succeeded, tries once more (isRetry true), which logs its own outcome. Any other
// refusal, or a purchase that failed, logs
// "为自己,第 " + plotNo + " 块地播种 " + name + " ,失败原因: " + the sowing refusal's reason.
// Callers pass isRetry false. Blocks on the network.
void SowPlot(RunContext& session, std::int64_t plotNo, std::int64_t plant, bool isRetry,
             PlotKind kind);

}  // namespace floravin
