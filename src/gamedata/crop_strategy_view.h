#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "base/window_state.h"
#include "gamedata/crop_strategy.h"

// The crop strategy page of the main window (种植策略): the table of what each shop plant
// earns, its sort order, and the options of the automatic seed choice.
namespace floravin {

inline constexpr std::string_view kCropTable = "策略_种植策略";
inline constexpr std::string_view kCropSortChoice = "策略_排序方式";
inline constexpr std::string_view kCropRefreshButton = "策略_刷新表格";
inline constexpr std::string_view kCropExportButton = "策略_导出表格";
// Options of the automatic seed choice (stored with the other options).
inline constexpr std::string_view kAutoCropChoiceBox = "自身_自动选种";
inline constexpr std::string_view kCropGoalChoice = "自身_选种目标";
// The own-garden refresh interval, in minutes: how often the own garden is visited.
inline constexpr std::string_view kOwnVisitIntervalEdit = "时间_个人间隔";

// The table's columns; the sort choice has one item per column, in the same order.
const std::vector<std::string>& CropTableColumns();
// The column the table is first sorted by (金币/时).
inline constexpr int kDefaultCropSortColumn = 8;

// The player's level and gold from the profile record (0 while unknown) and the visit
// interval from the settings page.
CropConditions CurrentCropConditions(const WindowState& window, const GameRecords& records);
// The goal chosen in 自身_选种目标 (gold unless experience is chosen).
CropGoal ChosenCropGoal(const WindowState& window);

// One table row: 编号, 植物名称, 等级, 买价, 成熟(分), 周期(分), 每季金币, 每季经验, 金币/时,
// 经验/时, 状态, 推荐.
TableRow CropRow(const CropFigures& figures);
// Sorts by a column: the gold and experience columns highest first, the other number columns
// lowest first, text columns by their text; rows that compare equal keep their order.
void SortCropFigures(std::vector<CropFigures>& figures, int column);

// Works the figures out from records.shop and the current conditions and writes them into
// the table, sorted by the column the sort choice names.
void ShowCropStrategy(WindowState& window, const GameRecords& records);
// The same figures, in shop order, as CSV.
std::string CropStrategyCsv(const WindowState& window, const GameRecords& records);

}  // namespace floravin
