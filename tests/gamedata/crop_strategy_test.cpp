// What each shop plant earns per crop and per hour, and which one the automatic seed choice
// takes, for a player's level, gold and own-garden visit interval.
#include "gamedata/crop_strategy.h"

#include <gtest/gtest.h>

#include "window/window_state.h"
#include "gamedata/crop_strategy_view.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/plant_shop_list.h"

namespace floravin {
namespace {

// The carried shop (21 plants, table order).
std::vector<ShopEntry> CarriedShop() {
  std::vector<ShopEntry> shop;
  for (const PlantRecord* plant : CarriedPlantCatalogue().ShopPlants())
    shop.push_back(MakeShopEntry(*plant));
  return shop;
}

const CropFigures& Find(const std::vector<CropFigures>& figures, std::int64_t plantId) {
  for (const CropFigures& f : figures)
    if (f.plantId == plantId) return f;
  ADD_FAILURE() << "no plant " << plantId;
  return figures.front();
}

// Worked out by hand from the carried rows (yield × sell − seed price; cycle rounded up to
// whole visits of 20 minutes), for a level 3 player with 5000 gold.
TEST(CropStrategyTest, FiguresOfCatalogueRows) {
  const auto figures = ComputeCropFigures(CarriedShop(), {3, 5000, 20});
  ASSERT_EQ(figures.size(), 21u);
  const struct {
    std::int64_t plant;
    const char* name;
    std::int64_t grow, visits, cycle, goldPerCrop, experience;
    double goldPerHour, experiencePerHour;
    CropAvailability availability;
  } expected[] = {
      // 20 × 6 − 36 = 84 gold, 25 experience in 600 minutes (30 visits)
      {216, "牵牛花", 600, 30, 600, 84, 25, 8.4, 2.5, CropAvailability::kAvailable},
      // 22 × 10 − 58 = 162 gold, 28 experience in 900 minutes
      {217, "蒲公英", 900, 45, 900, 162, 28, 10.8, 1.866667, CropAvailability::kAvailable},
      // 22 × 4 − 60 = 28 gold, 11 experience in 300 minutes
      {233, "梅花", 300, 15, 300, 28, 11, 5.6, 2.2, CropAvailability::kAvailable},
      // 23 × 12 − 92 = 184 gold in 1080 minutes; level 3 needed, level 3 held
      {218, "雏菊", 1080, 54, 1080, 184, 30, 10.222222, 1.666667, CropAvailability::kAvailable},
      // 25 × 15 − 156 = 219 gold in 1200 minutes, but level 5 is needed
      {219, "牡丹", 1200, 60, 1200, 219, 32, 10.95, 1.6, CropAvailability::kLevelTooLow},
      // level "4 " (with its blank) is level 4
      {237, "丁香花", 1140, 57, 1140, 24 * 14 - 102, 30, 234.0 * 60 / 1140, 30.0 * 60 / 1140,
       CropAvailability::kLevelTooLow},
      // 千屈菜 grows only on water plots: 18 × 58 − 999 = 45 gold in 4080 minutes
      {700, "千屈菜", 4080, 204, 4080, 45, 50, 45.0 * 60 / 4080, 50.0 * 60 / 4080,
       CropAvailability::kWaterOnly},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const CropFigures& f = Find(figures, e.plant);
    EXPECT_EQ(f.name, e.name);
    EXPECT_EQ(f.growMinutes, e.grow);
    EXPECT_EQ(f.visits, e.visits);
    EXPECT_EQ(f.cycleMinutes, e.cycle);
    EXPECT_EQ(f.goldPerCrop, e.goldPerCrop);
    EXPECT_EQ(f.experiencePerCrop, e.experience);
    EXPECT_NEAR(f.goldPerHour, e.goldPerHour, 1e-5);
    EXPECT_NEAR(f.experiencePerHour, e.experiencePerHour, 1e-5);
    EXPECT_EQ(f.availability, e.availability);
  }
  // Among what level 3 may sow: 蒲公英 earns the most gold, 牵牛花 the most experience.
  EXPECT_TRUE(Find(figures, 217).bestForGold);
  EXPECT_TRUE(Find(figures, 216).bestForExperience);
  int marked = 0;
  for (const CropFigures& f : figures) marked += f.bestForGold + f.bestForExperience;
  EXPECT_EQ(marked, 2);
}

TEST(CropStrategyTest, GrowthIsRoundedUpToWholeVisits) {
  const struct {
    std::int64_t grow, interval, visits, cycle;
  } cases[] = {
      {600, 20, 30, 600},  // ripens exactly at a visit
      {600, 7, 86, 602},   // 85 visits are 595 minutes: the crop waits for the 86th
      {300, 7, 43, 301},
      {600, 600, 1, 600},
      {600, 601, 1, 601},
      {600, 1000, 1, 1000},
      {0, 20, 1, 20},      // ripe at once, seen at the next visit
      {600, 0, 0, 600},    // no interval: taken as it ripens
      {600, -5, 0, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.grow) + " every " + std::to_string(c.interval));
    std::int64_t visits = -1;
    EXPECT_EQ(CycleMinutes(c.grow, c.interval, &visits), c.cycle);
    EXPECT_EQ(visits, c.visits);
  }
  // The rounding reaches the hourly figures: 84 gold in 602 minutes.
  const auto figures = ComputeCropFigures(CarriedShop(), {0, 1000, 7});
  EXPECT_NEAR(Find(figures, 216).goldPerHour, 84.0 * 60 / 602, 1e-9);
  EXPECT_EQ(PerHourText(Find(figures, 216).goldPerHour), "8.4");
}

TEST(CropStrategyTest, LevelAndGoldDecideWhatIsAvailable) {
  const auto shop = CarriedShop();
  const struct {
    std::int64_t level, gold;
    std::int64_t plant;
    CropAvailability availability;
  } cases[] = {
      {1, 1000, 233, CropAvailability::kLevelTooLow},  // 梅花 needs level 2
      {2, 1000, 233, CropAvailability::kAvailable},
      {1, 57, 217, CropAvailability::kTooExpensive},  // 蒲公英's seed costs 58
      {1, 58, 217, CropAvailability::kAvailable},
      {0, 0, 216, CropAvailability::kTooExpensive},
      {3, 91, 218, CropAvailability::kTooExpensive},  // 雏菊: level 3, seed 92
      {2, 5000, 218, CropAvailability::kLevelTooLow},
      {2, 91, 218, CropAvailability::kLevelTooLow},  // both short: the level is told
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " gold " + std::to_string(c.gold));
    EXPECT_EQ(Find(ComputeCropFigures(shop, {c.level, c.gold, 20}), c.plant).availability,
              c.availability);
  }
  // The best is taken among the available plants only.
  const struct {
    std::int64_t level, gold;
    std::optional<std::int64_t> gold_best, experience_best;
  } bests[] = {
      {0, 0, std::nullopt, std::nullopt},  // not even 牵牛花's seed
      {0, 36, 216, 216},
      {1, 57, 216, 216},   // 蒲公英 at level 1, but one gold short
      {1, 58, 217, 216},
      // The whole shop: 蝴蝶兰 for gold (25.4 an hour); 牵牛花 stays the best for experience
      // (2.5 an hour against 梅花's 2.2 and 蒲公英's 1.9).
      {30, 100000, 230, 216},
  };
  for (const auto& b : bests) {
    SCOPED_TRACE("level " + std::to_string(b.level) + " gold " + std::to_string(b.gold));
    const auto figures = ComputeCropFigures(shop, {b.level, b.gold, 20});
    const auto gold = BestCrop(figures, CropGoal::kGold);
    const auto experience = BestCrop(figures, CropGoal::kExperience);
    EXPECT_EQ(gold ? std::optional(gold->plantId) : std::nullopt, b.gold_best);
    EXPECT_EQ(experience ? std::optional(experience->plantId) : std::nullopt,
              b.experience_best);
  }
}

TEST(CropStrategyTest, TableRowsSortAndCsv) {
  GameRecords records;
  records.shop.Set(CarriedShop());
  PlayerProfile profile;
  profile.experienceLevel = 3;
  profile.gold = 5000;
  records.profile.Set(profile);
  WindowState window;
  window.SetText(kOwnVisitIntervalEdit, "20");
  window.SetIndex(kCropSortChoice, kDefaultCropSortColumn);
  ShowCropStrategy(window, records);

  ASSERT_EQ(window.RowCount(kCropTable), 21);
  // Highest gold per hour first: 蝴蝶兰 105 × 50 − 2000 = 3250 in 7680 minutes = 25.4 an hour.
  EXPECT_EQ(window.Rows(kCropTable).front(),
            (TableRow{"230", "蝴蝶兰", "30", "2000", "7680", "7680", "3250", "70", "25.4", "0.5",
                      "等级不足", ""}));
  bool sawGoldBest = false;
  for (const TableRow& row : window.Rows(kCropTable)) {
    if (row[0] == "217") {
      EXPECT_EQ(row, (TableRow{"217", "蒲公英", "1", "58", "900", "900", "162", "28", "10.8",
                               "1.9", "可种", "★金币"}));
      sawGoldBest = true;
    }
  }
  EXPECT_TRUE(sawGoldBest);

  window.SetIndex(kCropSortChoice, 3);  // 买价, cheapest first
  ShowCropStrategy(window, records);
  EXPECT_EQ(window.Cell(kCropTable, 0, 1), "牵牛花");
  EXPECT_EQ(window.Cell(kCropTable, 0, 11), "★经验");
  EXPECT_EQ(window.Cell(kCropTable, 20, 1), "蝴蝶兰");

  const std::string csv = CropStrategyCsv(window, records);
  EXPECT_TRUE(csv.starts_with(
      "编号,植物名称,等级,买价,成熟分钟,周期分钟,每季金币,每季经验,金币每小时,经验每小时,状态,"
      "推荐\r\n216,牵牛花,0,36,600,600,84,25,8.40,2.50,可种,经验最佳\r\n"
      "217,蒲公英,1,58,900,900,162,28,10.80,1.87,可种,金币最佳\r\n"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 22);
}

}  // namespace
}  // namespace floravin
