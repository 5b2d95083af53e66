// The automatic seed choice against the local game server: which plant a hoed plot is sown
// with, and the log line that says why; and what the garden work tells the run statistics.
#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/crop_strategy_view.h"
#include "gamedata/goods_sale.h"
#include "gamedata/plant_shop_list.h"
#include "garden/care_action.h"
#include "garden/garden_test_helpers.h"
#include "garden/harvest_steal.h"
#include "garden/hoe_sow.h"
#include "log/run_statistics.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "support/garden_world.h"

namespace floravin {
namespace {

using test::GameCalls;
using test::TickOnly;

class AutoCropChoiceTest : public test::GameSessionTest {
 protected:
  AutoCropChoiceTest() {
    garden_.Player(kPlayer, "花匠", 1000);
    server::ClearGoods(server_.world(), kPlayer);
    test::OfferSowingPlants(window_);
    window_.SetIndex("自身_播种设置", 1);  // 红玫瑰 (21), so the option's choice stands out
    std::vector<ShopEntry> shop;
    for (const PlantRecord* plant : CarriedPlantCatalogue().ShopPlants())
      shop.push_back(MakeShopEntry(*plant));
    records_.shop.Set(shop);
    SetLevelAndGold(3, 1000);
    window_.SetText(kOwnVisitIntervalEdit, "20");
    TickOnly(window_, {"自身_自动播种"});
  }

  void SetLevelAndGold(std::int64_t level, std::int64_t gold) {
    PlayerProfile profile;
    profile.experienceLevel = level;
    profile.gold = gold;
    records_.profile.Set(profile);
  }

  // Hoes withered plot 1 and returns the plant of the sowing request that follows.
  std::string SownAfterHoe(PlotKind kind = PlotKind::kLand, int plot = 1) {
    garden_.Withered(kPlayer, plot, 216);
    server_.requests().Clear();
    HoePlot(session_, plot, kind);
    const auto calls = GameCalls(server_.requests());
    if (calls.size() < 2) return "nothing sown";
    const std::string& sow = calls[1];
    return sow.substr(sow.find("rosetype=") + 9);
  }

  test::GardenWorld garden_{server_};
};

TEST_F(AutoCropChoiceTest, TheBestPlantForTheGoalIsSownAndTheLogSaysWhy) {
  window_.SetChecked(kAutoCropChoiceBox, true);
  window_.SetIndex(kCropGoalChoice, 0);  // gold
  EXPECT_EQ(SownAfterHoe(), "217");
  EXPECT_EQ(LogMessages()[1],
            "自动选种: 蒲公英 (每小时金币最多: 10.8, 每季 900 分钟; 等级 3, 金币 1000)");

  window_.SetIndex(kCropGoalChoice, 1);  // experience
  EXPECT_EQ(SownAfterHoe(), "216");
  EXPECT_NE(std::find(LogMessages().begin(), LogMessages().end(),
                      "自动选种: 牵牛花 (每小时经验最多: 2.5, 每季 600 分钟; 等级 3, 金币 1000)"),
            LogMessages().end());

  // Coming back to the garden less often makes longer cycles: every 7 minutes 牵牛花 takes
  // 602 minutes a crop; guarded to the second, its growth time whatever the interval.
  window_.SetText(kOwnVisitIntervalEdit, "7");
  EXPECT_EQ(SownAfterHoe(), "216");
  EXPECT_NE(std::find(LogMessages().begin(), LogMessages().end(),
                      "自动选种: 牵牛花 (每小时经验最多: 2.5, 每季 602 分钟; 等级 3, 金币 1000)"),
            LogMessages().end());
  window_.SetChecked(kOwnGuardBox, true);
  EXPECT_EQ(SownAfterHoe(), "216");
  // The hoe's line, the choice, the sowing's line.
  EXPECT_EQ(LogMessages()[LogMessages().size() - 2],
            "自动选种: 牵牛花 (每小时经验最多: 2.5, 每季 600 分钟; 等级 3, 金币 1000)");
}

TEST_F(AutoCropChoiceTest, WithoutTheOptionOrAnythingAffordableTheSowingChoiceStands) {
  EXPECT_EQ(SownAfterHoe(), "21");  // option off (its default)
  for (const std::string& line : LogMessages()) EXPECT_EQ(line.find("自动选种"), std::string::npos);

  window_.SetChecked(kAutoCropChoiceBox, true);
  SetLevelAndGold(3, 35);  // not even 牵牛花's seed (36)
  EXPECT_EQ(SownAfterHoe(), "21");
  EXPECT_NE(std::find(LogMessages().begin(), LogMessages().end(),
                      "自动选种: 等级 3, 金币 35 没有可种的植物, 按播种设置播种 红玫瑰"),
            LogMessages().end());

  // Water plots keep their water plant, with no word of the choice.
  window_.SetIndex("自身_种水设置", 1);  // 千屈菜(水)
  const auto lines = LogMessages().size();
  EXPECT_EQ(SownAfterHoe(PlotKind::kWater, 11), "700");
  for (std::size_t i = lines; i < LogMessages().size(); ++i)
    EXPECT_EQ(LogMessages()[i].find("自动选种"), std::string::npos);
}

TEST_F(AutoCropChoiceTest, GardenWorkIsCountedInTheRunStatistics) {
  std::string error;
  auto stats = RunStatistics::Open(folder_.Path() / "statistics.sqlite", clock_,
                                   RunStatistics::Mode::kRecord, &error);
  ASSERT_NE(stats, nullptr) << error;
  session_.events = stats.get();
  constexpr std::int64_t kFriend = 20002;
  garden_.Player(kFriend, "阿花");
  garden_.Befriend(kPlayer, kFriend);
  garden_.Ripe(kPlayer, 1, 216);  // 20 × 牵牛花 at 6 gold
  garden_.Ripe(kFriend, 2, 21);   // 红玫瑰: 4 of them stolen, 100 gold each
  garden_.Sow(kFriend, 3, 216, garden_.MinutesAgo(10));
  garden_.SetNeed(kFriend, 3, server::Need::kPests);
  TickOnly(window_, {"自身_自动出售"});

  EXPECT_TRUE(HarvestOrSteal(session_, {kPlayer, "花匠", true}, 1, PlotKind::kLand));
  EXPECT_TRUE(HarvestOrSteal(session_, {kFriend, "阿花", false}, 2));
  CarePlot(session_, {kFriend, "阿花", false}, 3, CareAction::kRemovePests);

  const StatsTotals totals = Totals(stats->Minutes(stats->CurrentRun()));
  EXPECT_EQ(totals.harvests, 1);
  EXPECT_EQ(totals.harvestUnits, 20);
  EXPECT_EQ(totals.harvestGold, 120);
  EXPECT_EQ(totals.steals, 1);
  EXPECT_EQ(totals.stealUnits, 4);
  EXPECT_EQ(totals.stealGold, 400);
  EXPECT_EQ(totals.sales, 2);  // each crop sold right after
  EXPECT_EQ(totals.saleUnits, 24);
  EXPECT_EQ(totals.saleGold, 520);
  EXPECT_EQ(totals.care, 1) << ::testing::PrintToString(LogMessages());
}

}  // namespace
}  // namespace floravin
