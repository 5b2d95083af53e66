#pragma once

#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "window/window_state.h"
#include "gamedata/plant_catalogue.h"

namespace floravin {

// The shop entry of a plant of the table (its numbers' whole-number values, its texts as the
// table writes them).
ShopEntry MakeShopEntry(const PlantRecord& plant);

// One row of 商店_植物商店: 编号, 植物名称, 等级, 买价, 周期, 经验, 产量, 卖价, 魅力.
TableRow ShopRow(const ShopEntry& entry);
// Replaces the shop list's rows with one row per entry, in order.
void ShowShop(WindowState& window, const std::vector<ShopEntry>& shop);

// Puts every plant the shop sells, in table order, into records.shop (shown in the seed-shop
// list) and appends it to the sowing choice (item text the name, item value the plant
// number), then selects the first sowing item. The sowing choice is not cleared first: this
// runs once, at start-up.
void FillShopList(GameRecords& records, WindowState& window, const PlantCatalogue& catalogue);
// The same from the carried catalogue.
void FillShopList(GameRecords& records, WindowState& window);

}  // namespace floravin
