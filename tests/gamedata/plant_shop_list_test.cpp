/*
 * Checks that FillShopList writes the plants on sale to the shop list, the sowing choice and the
 * shop records. All three keep the table's order, so position i means the same plant in the list
 * and in the choice.
 */
#include "gamedata/plant_shop_list.h"
#include "window/window_state.h"

#include <gtest/gtest.h>

namespace floravin {
namespace {

TEST(FillShopList, ListsTheShopPlantsInTableOrder) {
  GameRecords records;
  WindowState window;
  FillShopList(records, window);

  const auto rows = window.Rows(kShopListControl);
  // The table's 255 lines less the 234 with shop flag 2.
  ASSERT_EQ(rows.size(), 21u);
  // After number and name come level, buy price, growth stages, experience, yield, sell price and
  // charm.
  EXPECT_EQ(rows[0],
            (TableRow{"216", "牵牛花", "0", "36", "60,180,360,600", "25", "20", "6", "1"}));
  EXPECT_EQ(rows[18],
            (TableRow{"237", "丁香花", "4 ", "102", "180,480,780,1140", "30", "24", "14", "2"}));
  EXPECT_EQ(rows[20],
            (TableRow{"700", "千屈菜", "0", "999", "180,480,780,4080", "50", "18", "58", "1"}));

  // Table order is not number order: 233 stands between 217 and 218.
  const std::int64_t values[] = {216, 217, 233, 218, 219, 220, 221, 234, 222, 223, 224,
                                 225, 226, 235, 227, 228, 229, 230, 237, 238, 700};
  const auto items = window.ComboItems(kSowingChoiceControl);
  ASSERT_EQ(items.size(), std::size(values));
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].value, values[i]) << "item " << i;
    EXPECT_EQ(items[i].text, rows[i][1]);
    EXPECT_EQ(std::to_string(values[i]), rows[i][0]);
  }
  // Filling also selects the first plant.
  EXPECT_EQ(window.Index(kSowingChoiceControl), 0);
  EXPECT_EQ(items[0].text, "牵牛花");

  // The records behind the list: numbers as numbers, the level as the table writes it.
  const std::vector<ShopEntry> shop = records.shop.Get();
  ASSERT_EQ(shop.size(), 21u);
  ShopEntry lilac;
  lilac.plantId = 237;
  lilac.seedId = 137;
  lilac.name = "丁香花";
  lilac.level = "4 ";
  lilac.buyPrice = 102;
  lilac.stageMinutes = "180,480,780,1140";
  lilac.experience = 30;
  lilac.yield = 24;
  lilac.sellPrice = 14;
  lilac.charm = 2;
  EXPECT_EQ(shop[18], lilac);
}

}  // namespace
}  // namespace floravin
