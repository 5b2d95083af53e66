#pragma once

#include <string_view>

#include "gamedata/plant_catalogue.h"
#include "base/window_state.h"

namespace floravin {

inline constexpr std::string_view kShopListControl = "商店_植物商店";
inline constexpr std::string_view kSowingChoiceControl = "自身_播种设置";

// Appends every plant the shop sells, in table order, to the seed-shop list (columns 编号,
// 植物名称, 等级, 买价, 周期, 经验, 产量, 卖价, 魅力) and to the sowing choice (item text the
// name, item value the plant number), then selects the first sowing item. Neither control is
// cleared first: this runs once, at start-up.
void FillShopList(WindowState& window, const PlantCatalogue& catalogue);
// The same from the carried catalogue.
void FillShopList(WindowState& window);

}  // namespace floravin
