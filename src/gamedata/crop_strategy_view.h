#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "window/main_window_controls.h"
#include "window/window_state.h"
#include "gamedata/crop_strategy.h"

// The crop strategy page of the main window (种植策略): the table of what each shop plant
// earns, its sort order, and the options of the automatic seed choice.
namespace floravin {

// The player's level and gold from the profile record (0 while unknown) and the visit
// interval from the settings page; no interval (every crop taken as it ripens) while
// 自身_成熟守护 is ticked.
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
// the table, sorted by the column the sort choice names; the note beside the sort choice
// says what the cycle column holds: "周期: 成熟即收" while 自身_成熟守护 is ticked, else
// "周期: 按" + the visit interval + "分取整".
void ShowCropStrategy(WindowState& window, const GameRecords& records);
// The same figures, in shop order, as CSV.
std::string CropStrategyCsv(const WindowState& window, const GameRecords& records);

}  // namespace floravin
