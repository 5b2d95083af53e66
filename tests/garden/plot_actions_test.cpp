// Harvest, steal, hoe, sow and care against the local game server's gardens.
#include <gtest/gtest.h>

#include "garden/care_action.h"
#include "garden/garden_fetch.h"
#include "garden/garden_test_helpers.h"
#include "garden/garden_view.h"
#include "garden/harvest_steal.h"
#include "garden/hoe_sow.h"
#include "garden/status_counters.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "window/main_window_controls.h"

namespace floravin {
namespace {

using test::GameCalls;
using test::TickOnly;

constexpr std::int64_t kFriendNumber = 20002;
// The last field marks the own garden and decides the request: true sends a harvest, false a
// steal.
const GardenOwner kOwn{10001, "花匠", true};
const GardenOwner kFriend{kFriendNumber, "阿花", false};

// The player starts with 1000 gold and no goods, so expected stock and remaining gold follow from
// the test's own steps. The garden boxes start cleared, and 牵牛花 is the selected land plant. The
// request record is emptied last, which lets tests compare complete call lists.
class PlotActionsTest : public test::GameSessionTest {
 protected:
  PlotActionsTest() {
    garden_.Player(kPlayer, "花匠", 1000);
    garden_.Player(kFriendNumber, "阿花");
    garden_.Befriend(kPlayer, kFriendNumber);
    server::ClearGoods(server_.world(), kPlayer);
    test::OfferSowingPlants(window_);
    TickOnly(window_, {});
    server_.requests().Clear();
  }

  // The seven counters of the status bar: 收获数量, 收获总价, 偷取数量, 偷取总价, 整体收入,
  // 获取经验, 获取魅力.
  std::vector<std::string> Counters() const {
    // The figures sit in the odd parts 1, 3, 5, 7, 9, 11 and 13, hence the step of two. Experience
    // is part 11, which several tests read directly.
    std::vector<std::string> values;
    for (int part = 1; part <= 13; part += 2) values.push_back(window_.Part(kStatusBar, part));
    return values;
  }

  test::GardenWorld garden_{server_};
};

// The steal yields 2 of the 20 flowers at 6 gold each, so the price counters show 12. They count
// the crop's worth when it is taken, not when it is sold: the selling box is off and both flowers
// are still in the warehouse.
TEST_F(PlotActionsTest, AStealAddsToTheStealCountersAndLogsTheCrop) {
  garden_.Ripe(kFriendNumber, 1, 216);
  EXPECT_TRUE(HarvestOrSteal(session_, kFriend, 1));
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"偷取好友 阿花 (20002) 第 1 块地的 牵牛花 数量: 2"});
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0", "0", "2", "12", "12", "0", "0"}));
  EXPECT_EQ(GameCalls(server_.requests()),
            std::vector<std::string>{
                "rosary0904_steal gprand=0.1897265613079071&benew0908=1&soilno=1&frienduin=20002"});
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<server::GoodsLine>{{216, 2}}));

  // A second try is refused: one line with the reason, nothing counted.
  EXPECT_FALSE(HarvestOrSteal(session_, kFriend, 1));
  EXPECT_EQ(LogMessages().back(), "偷取好友 阿花 (20002) 第 1 块地,原因: 您已经偷过了");
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0", "0", "2", "12", "12", "0", "0"}));
}

// 4 of the 40 flowers are taken, and 4 * 100 gives the 400 gold. The sale must name exactly the
// stolen type and count, which leaves the warehouse empty again.
TEST_F(PlotActionsTest, AStealIsSoldRightAfterWhenAsked) {
  garden_.Ripe(kFriendNumber, 2, 21);  // 红玫瑰: 40 of them, 100 gold each
  TickOnly(window_, {"自身_自动出售"});
  EXPECT_TRUE(HarvestOrSteal(session_, kFriend, 2));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"偷取好友 阿花 (20002) 第 2 块地的 红玫瑰 数量: 4",
                                                     "卖出 红玫瑰 4 件,获得 400 金币"}));
  EXPECT_EQ(GameCalls(server_.requests()).back(),
            "rosary0907_sale_vegetable "
            "gprand=0.1897265613079071&position=1&count=4&type=21&benew0908=1");
  EXPECT_TRUE(server::WarehouseOf(server_.world(), kPlayer).empty());
}

// One call sets off the whole chain, and its order matters: the withered plant has to be hoed away
// before the plot can take a seed. Experience adds up over the steps, 25 + 1 + 2 = 28, while the
// 120 gold is the worth of 20 flowers at 6 each.
TEST_F(PlotActionsTest, AnOwnHarvestIsSoldThenTheLandHoedThenSown) {
  garden_.Ripe(kPlayer, 1, 216);
  // Seeds have numbers of their own: seed 116 grows into plant 216. The stock and the purchase use
  // the first, the sowing request and the plot the second.
  garden_.SetSeeds(kPlayer, 116, 1);
  TickOnly(window_, {"自身_自动出售", "自身_自动播种"});
  EXPECT_TRUE(HarvestOrSteal(session_, kOwn, 1, PlotKind::kLand));
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                "摘取自己,第 1 块地的 牵牛花 数量: 20 魅力: +1 经验: +25 总数量: 20",
                "卖出 牵牛花 20 件,获得 120 金币", "为自己,第 1 块地松土,增加经验: 1",
                "为自己,第 1 块地播种 牵牛花增加经验: 2"}));
  EXPECT_EQ(GameCalls(server_.requests()),
            (std::vector<std::string>{
                "rosary0904_gain gprand=0.1897265613079071&benew0908=2&soilno=1",
                "rosary0907_sale_vegetable "
                "gprand=0.1897265613079071&position=1&count=20&type=216&benew0908=1",
                "rosary0904_hoe gprand=0.1897265613079071&benew0908=1&soilno=1",
                "rosary0904_soil_plant_rose "
                "gprand=0.1897265613079071&benew0908=2&soilno=1&rosetype=216"}));
  EXPECT_EQ(Counters(), (std::vector<std::string>{"20", "120", "0", "0", "120", "28", "1"}));
  EXPECT_EQ(garden_.Plot(kPlayer, 1).plant, 216);
}

// The own plot's row follows each action at once: ripe before, then withered by the harvest,
// empty after the hoe, a seed after the sow; the profile labels take the experience and charm
// the answers gave, the level and percentage with them.
TEST_F(PlotActionsTest, AnOwnHarvestHoeAndSowChangeThePlotsRowAndTheFigures) {
  garden_.Ripe(kPlayer, 1, 216);
  garden_.SetSeeds(kPlayer, 116, 1);
  // The list needs its rows before the actions can change them. Fetching before the subscription
  // also keeps the ripe row out of the collected texts.
  ASSERT_TRUE(FetchOwnGarden(session_));
  // Sets known starting figures, so the labels can be checked as sums: 95 + 28 = 123 experience
  // and 10 + 1 = 11 charm. Gold stays at 5000 because the selling box is off.
  records_.profile.Change([](PlayerProfile& p) {
    p.experience = 95;
    p.experienceLevel = 1;
    p.charm = 10;
    p.gold = 5000;
  });
  std::vector<std::string> rows;
  // Collects the first row's plant, state and time on each change of the list. Text equal to the
  // last entry is skipped, so redrawing an unchanged row does not add a step.
  const int id = window_.Subscribe([&](const std::string& control) {
    if (control != kOwnGardenList) return;
    const TableRow row = window_.Rows(kOwnGardenList).at(0);
    const std::string text = row.at(1) + " " + row.at(2) + " " + row.at(9);
    if (rows.empty() || rows.back() != text) rows.push_back(text);
  });
  TickOnly(window_, {"自身_自动播种"});
  EXPECT_TRUE(HarvestOrSteal(session_, kOwn, 1, PlotKind::kLand));
  // The callback holds a reference to the local rows, while window_ outlives this test body, so it
  // has to be removed before rows goes out of scope.
  window_.Unsubscribe(id);
  // The harvested plant is listed as withered with 0 seconds. A fresh seed shows its full 600
  // minutes, which is 36000 seconds.
  EXPECT_EQ(rows, (std::vector<std::string>{"牵牛花 枯萎 0 秒", "空地 空地 尚未种植",
                                            "牵牛花 种子 36000 秒"}));
  // 25 for the harvest, 1 for the hoe, 2 for the sow; 1 charm.
  EXPECT_EQ(window_.Text("基础_个人经验"), "123");
  EXPECT_EQ(window_.Text("基础_个人魅力"), "11");
  EXPECT_EQ(window_.Text("基础_个人金钱"), "5000");
}

// Water plots take their plant from a separate choice, so the 牵牛花 selected for land must not be
// sown here. Seed 139 belongs to plant 700, and the log gives the name without the (水) of the
// choice.
TEST_F(PlotActionsTest, AWaterPlotIsSownAfterItsHoeWithTheChosenWaterPlant) {
  garden_.Ripe(kPlayer, 11, 700);  // plot 11 is a water plot
  garden_.SetSeeds(kPlayer, 139, 1);
  TickOnly(window_, {"自身_自动播种"});
  window_.SetIndex(kWaterPlantChoice, 1);  // 千屈菜(水)
  EXPECT_TRUE(HarvestOrSteal(session_, kOwn, 11, PlotKind::kWater));
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                "摘取自己,第 11 块地的 千屈菜 数量: 18 魅力: +1 经验: +50 总数量: 18",
                "为自己,第 11 块地松土,增加经验: 1", "为自己,第 11 块地播种 千屈菜增加经验: 2"}));
  EXPECT_EQ(GameCalls(server_.requests()).back(),
            "rosary0904_soil_plant_rose gprand=0.1897265613079071&benew0908=2&soilno=11&rosetype=700");
}

// Index 0 of the water choice means that nothing is sown on water plots, even though a land plant
// is passed in. The check has to come before the first request: with buying ticked and no seeds in
// stock, a later one could spend gold on a seed.
TEST_F(PlotActionsTest, AWaterPlotWhileNoWaterPlantIsChosenIsNotSown) {
  window_.SetIndex(kWaterPlantChoice, 0);  // 不种水生
  TickOnly(window_, {"自身_自动播种", "自身_自动买种"});
  SowPlot(session_, 12, 216, false, PlotKind::kWater);
  EXPECT_TRUE(GameCalls(server_.requests()).empty());
  EXPECT_TRUE(LogMessages().empty());
}

// Plot 3 is empty, so the server refuses. Selling, hoeing and sowing depend on a successful
// harvest, hence the single request and the untouched counters. The failure line uses the friend
// wording for the own garden too.
TEST_F(PlotActionsTest, AFailedHarvestIsLoggedAndNeitherHoesNorSells) {
  TickOnly(window_, {"自身_自动出售", "自身_自动播种"});
  EXPECT_FALSE(HarvestOrSteal(session_, kOwn, 3));
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"偷取好友 花匠 (10001) 第 3 块地,原因: 这块地上没有种植物"});
  EXPECT_EQ(GameCalls(server_.requests()).size(), 1u);
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
}

// An answer that gives no reason still says why the call failed (the busy answer gives its
// own).
TEST_F(PlotActionsTest, AStealWithoutAReadableAnswerSaysWhatWasWrong) {
  garden_.Ripe(kFriendNumber, 1, 216);
  // Each fault covers one call, so every attempt meets the one set just before it. None of them
  // takes a flower, and the plot stays ripe for the next attempt.
  server_.knobs().Garbage("/cgi-bin/rosary0904_steal", 1);
  EXPECT_FALSE(HarvestOrSteal(session_, kFriend, 1));
  server_.knobs().Set(server::KnobFault::kServerError, "/cgi-bin/rosary0904_steal", 1);
  EXPECT_FALSE(HarvestOrSteal(session_, kFriend, 1));
  server_.knobs().Busy("/cgi-bin/rosary0904_steal", 1);
  EXPECT_FALSE(HarvestOrSteal(session_, kFriend, 1));
  // Redirects the session for the rest of the test, so the attempt without an answer has to be the
  // last one.
  session_.addresses = ServiceAddresses::AllAt("http://127.0.0.1:1");
  EXPECT_FALSE(HarvestOrSteal(session_, kFriend, 1));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "偷取好友 阿花 (20002) 第 1 块地,原因: 服务器的应答无法读取!",
                               "偷取好友 阿花 (20002) 第 1 块地,原因: 服务器的应答无法读取!",
                               "偷取好友 阿花 (20002) 第 1 块地,原因: 系统内部繁忙",
                               "偷取好友 阿花 (20002) 第 1 块地,原因: 服务器没有应答!"}));
  EXPECT_EQ(Counters(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
}

// Plot 5 is empty and cannot be hoed. With the sowing box ticked a successful hoe would lead on to
// a sowing, so the single request shows that the failure ended the chain.
TEST_F(PlotActionsTest, AFailedHoeSowsNothing) {
  TickOnly(window_, {"自身_自动播种"});
  HoePlot(session_, 5, PlotKind::kLand);
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"为自己,第 5 块地松土,失败!"});
  EXPECT_EQ(GameCalls(server_.requests()).size(), 1u);
}

// The fixture leaves no seeds, so the first sowing is refused for want of one. The purchase takes
// 36 of the 1000 gold, leaving 964, and the second sowing succeeds. The refused attempt adds no
// experience, so the counter shows 2. SowPlot is called directly and works without the sowing box.
TEST_F(PlotActionsTest, AShortageBuysOneSeedAndSowsOnceMore) {
  TickOnly(window_, {"自身_自动买种"});
  SowPlot(session_, 3, 216, false, PlotKind::kLand);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "为自己,第 3 块地播种 牵牛花 ,种子不足,自动购买!",
                               "购买种子, 牵牛花 数量:1 消耗金币: 36 剩余金币: 964",
                               "为自己,第 3 块地播种 牵牛花增加经验: 2"}));
  EXPECT_EQ(GameCalls(server_.requests()),
            (std::vector<std::string>{
                "rosary0904_soil_plant_rose "
                "gprand=0.1897265613079071&benew0908=2&soilno=3&rosetype=216",
                "rosary0908_rosemoney_buy_seed "
                "gprand=0.1897265613079071&benew0908=1&type=116&count=1",
                "rosary0904_soil_plant_rose "
                "gprand=0.1897265613079071&benew0908=2&soilno=3&rosetype=216"}));
  EXPECT_EQ(window_.Part(kStatusBar, 11), "2");
}

// One shortage may lead to one purchase at most. Without that limit, seeds that keep vanishing
// would make the sowing buy again and again until the gold was gone.
TEST_F(PlotActionsTest, ARetryThatIsRefusedAgainBuysNoSecondSeed) {
  TickOnly(window_, {"自身_自动买种"});
  // The bought seed is gone again before the retry.
  const int id = log_.Subscribe([this](const ActivityLog::Change& change) {
    if (Contains(change.text, "购买种子")) server::ClearGoods(server_.world(), kPlayer);
  });
  SowPlot(session_, 3, 216, false, PlotKind::kLand);
  log_.Unsubscribe(id);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "为自己,第 3 块地播种 牵牛花 ,种子不足,自动购买!",
                               "购买种子, 牵牛花 数量:1 消耗金币: 36 剩余金币: 964",
                               "为自己,第 3 块地播种 牵牛花 ,失败原因: 种子不足,请先购买种子"}));
  // The counts confirm what the log shows: two sowings with one purchase between them.
  EXPECT_EQ(server_.requests().CountTo("/cgi-bin/rosary0908_rosemoney_buy_seed"), 1u);
  EXPECT_EQ(server_.requests().CountTo("/cgi-bin/rosary0904_soil_plant_rose"), 2u);
}

// Without the buying box the shortage is final at once and gives one line. With the box but no
// gold, the attempt and its failure are logged, and the sowing still closes with its own reason.
TEST_F(PlotActionsTest, AShortageWithoutBuyingOrWithoutGoldIsOneReason) {
  SowPlot(session_, 3, 216, false, PlotKind::kLand);
  EXPECT_EQ(LogMessages(), std::vector<std::string>{
                               "为自己,第 3 块地播种 牵牛花 ,失败原因: 种子不足,请先购买种子"});

  log_.Replace({});
  // Registering the player again sets the gold to 0, so the price of 36 cannot be paid.
  garden_.Player(kPlayer, "花匠", 0);
  TickOnly(window_, {"自身_自动买种"});
  SowPlot(session_, 3, 216, false, PlotKind::kLand);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "为自己,第 3 块地播种 牵牛花 ,种子不足,自动购买!",
                               "购买种子, 牵牛花 ,金钱不足,失败!",
                               "为自己,第 3 块地播种 牵牛花 ,失败原因: 种子不足,请先购买种子"}));
}

// The cap is checked before an action, not against its result: at 499 the pests may still be
// removed, which takes the counter to 501. The next action is stopped with a log line and sends no
// request. Action type 1 removes pests, and the own plot's request carries no friend number.
TEST_F(PlotActionsTest, CareStopsAt500ExperienceWhileTheCapIsOn) {
  garden_.Sow(kPlayer, 2, 216, garden_.MinutesAgo(10));
  garden_.SetNeed(kPlayer, 2, server::Need::kPests);
  TickOnly(window_, {"好友_自动经验"});
  AddToCounter(session_, RunCounter::kExperience, 499);

  CarePlot(session_, kOwn, 2, CareAction::kRemovePests);
  CarePlot(session_, kOwn, 2, CareAction::kGiveSunshine);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "帮好友 花匠 (10001) 第 2 块地, 杀虫子 增加: 2 经验!",
                               "经验已满,停止为 花匠 (10001) 第 2 块地, 晒太阳"}));
  EXPECT_EQ(GameCalls(server_.requests()),
            std::vector<std::string>{"rosary0904_plant_action "
                                     "gprand=0.1897265613079071&benew0908=1&actiontype=1&soilno=2"});
  EXPECT_EQ(window_.Part(kStatusBar, 11), "501");

  // 500 itself is full.
  log_.Replace({});
  // A negative amount moves the counter back to exactly 500, which tells a limit reached at 500
  // from one that starts above it.
  AddToCounter(session_, RunCounter::kExperience, -1);  // 501 → 500
  CarePlot(session_, kOwn, 2, CareAction::kRemovePests);
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"经验已满,停止为 花匠 (10001) 第 2 块地, 杀虫子"});

  // Without the cap the action goes out whatever the counter says.
  window_.SetChecked("好友_自动经验", false);
  // The plot never needed sunshine, so the server refuses and the line reports a failure. What
  // matters is that the request went out, making two in total with the first pest removal.
  CarePlot(session_, kOwn, 2, CareAction::kGiveSunshine);
  EXPECT_EQ(LogMessages().back(), "帮好友 花匠 (10001) 第 2 块地, 晒太阳 失败!");
  EXPECT_EQ(server_.requests().CountTo("/cgi-bin/rosary0904_plant_action"), 2u);
}

// The cap is decided from the run's counter; the status bar is only its view, written over
// with the counter's total by the next addition.
TEST_F(PlotActionsTest, TheExperienceCapReadsTheRunsCounterNotTheStatusBar) {
  garden_.Sow(kPlayer, 2, 216, garden_.MinutesAgo(10));
  garden_.SetNeed(kPlayer, 2, server::Need::kPests);
  TickOnly(window_, {"好友_自动经验"});
  // Writes to the display alone. If the cap were read from it, 9999 would stop the action below.
  window_.SetPart(kStatusBar, 11, "9999");

  CarePlot(session_, kOwn, 2, CareAction::kRemovePests);
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"帮好友 花匠 (10001) 第 2 块地, 杀虫子 增加: 2 经验!"});
  // The counter starts from 0 and gains 2. Adding to it rewrites part 11 with the total, so the
  // 9999 is replaced and not raised to 10001.
  EXPECT_EQ(session_.counters.Value(RunCounter::kExperience), 2);
  EXPECT_EQ(window_.Part(kStatusBar, 11), "2");
}

// The plot has shade but no weeds, so sunshine succeeds and weeding is refused. Just the success
// counts, leaving the experience at 2. The request for a friend's plot ends with the friend's
// number, and action type 2 is the sunshine.
TEST_F(PlotActionsTest, CareOnAFriendsPlotNamesTheFriend) {
  garden_.Sow(kFriendNumber, 3, 216, garden_.MinutesAgo(10));
  garden_.SetNeed(kFriendNumber, 3, server::Need::kShade);
  CarePlot(session_, kFriend, 3, CareAction::kGiveSunshine);
  CarePlot(session_, kFriend, 3, CareAction::kPullWeeds);
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "帮好友 阿花 (20002) 第 3 块地, 晒太阳 增加: 2 经验!",
                               "帮好友 阿花 (20002) 第 3 块地, 锄杂草 失败!"}));
  EXPECT_EQ(GameCalls(server_.requests()).front(),
            "rosary0904_plant_action "
            "gprand=0.1897265613079071&benew0908=1&actiontype=2&soilno=3&frienduin=20002");
  EXPECT_EQ(window_.Part(kStatusBar, 11), "2");
}

}  // namespace
}  // namespace floravin
