#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "base/run_context.h"
#include "window/window_state.h"

// The garden records as the main window shows them: the own garden (basic-data page), the
// garden of the friend fetched last (friend page), and the ripening tracker (its own page).
namespace floravin {

// The status texts of the garden lists.
inline constexpr std::string_view kRipeStatusText = "可以摘取";
inline constexpr std::string_view kStolenOutStatusText = "已被偷完";
inline constexpr std::string_view kNotSownStatusText = "尚未种植";
// A growing plot whose remaining time could not be worked out (its dates were unreadable).
inline constexpr std::string_view kUnknownTimeStatusText = "时间未知";

// "种子", "小芽", "嫩叶", "花蕾", "成熟", "枯萎", "空地", "水地", or "未知" + the code.
std::string StageName(PlotStage stage, std::string_view code);
// 当前状态: "可以摘取", "已被偷完", "尚未种植", the remaining seconds + " 秒", or "时间未知".
std::string StatusText(const PlotState& plot);

// The text of kFriendGardenOwnerLabel: name + " (" + number + ") 的花园".
std::string FriendGardenCaption(std::string_view name, std::int64_t number);

// One row of a garden list: 编号, 植物名称, 阶段, 虫, 阴, 草 ("是"/"否"; "否" on ripe
// plots), 成熟, 被偷, 剩余 (the counts on ripe plots, else "-1"), 当前状态.
TableRow PlotRow(const PlotState& plot);
// Replaces the list's rows with one row per plot. A fetched garden leaves no row selected;
// keepSelection keeps the selected row (for a list rewritten with new remaining times).
void ShowGarden(WindowState& window, std::string_view list, const std::vector<PlotState>& plots,
                bool keepSelection = false);

// What an action on one of the user's own plots makes of it, in its record and its row of the
// own garden list at once (the next garden fetch tells the rest): a harvest leaves the plant
// withered, a hoe an empty plot, a sow a seed of plant with its whole ripening time to go.
// A plot the record does not hold is left alone.
void ShowOwnPlotHarvested(RunContext& session, std::int64_t plotNo);
void ShowOwnPlotHoed(RunContext& session, std::int64_t plotNo);
void ShowOwnPlotSown(RunContext& session, std::int64_t plotNo, std::int64_t plant);

// One row of the tracker list: 序号, 好友, 号码, 植物, 位置, 播种时间, 收获时间, 剩余时间(秒).
TableRow TrackerTableRow(const TrackerRow& row);
// Replaces the tracker list's rows (a selected row stays selected while it exists).
void ShowTracker(WindowState& window, const std::vector<TrackerRow>& rows);

}  // namespace floravin
