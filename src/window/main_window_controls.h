#pragma once

#include <string>
#include <vector>

#include "window/control_catalogue.h"

// What of the main window game work of several layers needs besides the controls' ids (those
// are in window/control_catalogue.h): the tab control's pages and the crop strategy table.
namespace floravin {

// The tab pages of kMainTabs, by index.
inline constexpr int kBasicPage = 0;
inline constexpr int kFriendPage = 1;
inline constexpr int kCropStrategyPage = 5;

// The crop strategy page (种植策略), kCropTable: the table of what each shop plant earns.
// The table's columns; the sort choice kCropSortChoice has one item per column, in the same
// order.
const std::vector<std::string>& CropTableColumns();
// The column the table is first sorted by (金币/时).
inline constexpr int kDefaultCropSortColumn = ControlOf(kCropSortChoice).initial.index;

}  // namespace floravin
