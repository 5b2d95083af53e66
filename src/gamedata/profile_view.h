#pragma once

#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "window/window_state.h"

// The profile's records as the main window shows them: the basic-data labels, the warehouse
// list and the seed-package list.
namespace floravin {

// Writes every figure the profile holds to its label, as decimal text ("满级" for a percentage
// past the last level, else the number and " %"), in the order uin, usernic, is_gamevip,
// paylevelname, charmlevel, charmtotal, expericelevel, experice, rosemoney, then next
// experience and its percentage, next charm and its percentage. Absent figures leave their
// labels as they are.
void ShowProfile(WindowState& window, const PlayerProfile& profile);

// One row of 仓库_我的仓库: 编号, 植物名称, 数量, 种子价格, 参考单价, 总价.
TableRow WarehouseRow(const WarehouseGoods& goods);
// One row of 仓库_我的包裹: 编号 (the plant number), 植物名称, 数量.
TableRow SeedPackageRow(const PackageSeeds& seeds);

// Replace the lists' rows with one row per record, in order.
void ShowWarehouse(WindowState& window, const std::vector<WarehouseGoods>& warehouse);
void ShowSeedPackage(WindowState& window, const std::vector<PackageSeeds>& package);

}  // namespace floravin
