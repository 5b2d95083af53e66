/*
 * Runs the selling and buying handlers against a test server and checks what they send, show, log
 * and list. A test typically stocks the server's world and loads the profile so that the warehouse
 * list matches it, chooses a row, queues the dialog answers, then calls a handler or dispatches a
 * click through an InputRouter. Answers have to be queued before the handler asks for them. Button
 * clicks do their work on the session's lanes, so those tests call WaitIdle before they read the
 * recorded requests and dialogs.
 */
#include "handlers/warehouse_shop_handlers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gamedata/goods_sale.h"
#include "gamedata/plant_shop_list.h"
#include "gamedata/player_profile.h"
#include "log/run_statistics.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"

namespace floravin {
namespace {

using Box = ScriptedDialogs::Box;
using Kind = ScriptedDialogs::Kind;
using server::GoodsLine;

constexpr const char* kProfilePath = "/cgi-bin/rosary0909_get_init_first_self";
constexpr const char* kSalePath = "/cgi-bin/rosary0907_sale_vegetable";
constexpr const char* kBuyPath = "/cgi-bin/rosary0908_rosemoney_buy_seed";

class WarehouseShopTest : public test::GameSessionTest {
 protected:
  // Starts without goods on the server but with the shop list filled, so a test can choose a shop
  // row by index without loading anything first.
  WarehouseShopTest() {
    server::ClearGoods(server_.world(), kPlayer);
    window_.SetChecked("辅助_自动送花", false);
    FillShopList(records_, window_);
  }

  // Puts goods into the world and lists them as a profile load would.
  void Stock(std::vector<GoodsLine> goods) {
    for (const auto& line : goods)
      server::SetWarehouseCount(server_.world(), kPlayer, line.id, line.count);
    LoadProfile(session_);
    // The profile load above leaves a request and log lines of its own. Dropping both lets a test
    // count from zero and see just what the tested handler caused.
    server_.requests().Clear();
    log_.Replace({});
  }

  // Reads the server's account, not the window, so comparing it with the gold label checks one
  // side against the other.
  std::int64_t Gold() { return server_.world().FindAccount(kPlayer)->rosemoney; }
};

TEST_F(WarehouseShopTest, SellGoodsLogsTheSaleOrTheServersReason) {
  Stock({{21, 12}});
  EXPECT_TRUE(SellGoods(session_, "21", "12"));
  // The sale above took all 12 pieces, so even a single one is refused now.
  EXPECT_FALSE(SellGoods(session_, "21", "1"));
  // No goods have this number, so there is no name to log and the message shows the number itself.
  EXPECT_FALSE(SellGoods(session_, "9999", "1"));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"卖出 红玫瑰 12 件,获得 1200 金币",
                                                     "卖出 红玫瑰 失败原因: 仓库中没有这种物品",
                                                     "卖出 9999 失败原因: 仓库中没有这种物品"}));
  EXPECT_EQ(server_.requests().To(kSalePath).at(0).body,
            "gprand=0.1897265613079071&position=1&count=12&type=21&benew0908=1");
  // The account starts with 1000 gold, and 12 pieces at 100 each add 1200.
  EXPECT_EQ(Gold(), 1000 + 1200);
  EXPECT_EQ(window_.RowCount(kWarehouseList), 1) << "selling alone changes no list";
}

// The gold label follows what the answers say at once: a sale adds its gold, a purchase
// leaves what the answer says is left; no profile is asked for.
TEST_F(WarehouseShopTest, ASaleOrAPurchaseChangesTheGoldLabelByItsAmount) {
  Stock({{21, 12}});
  ASSERT_EQ(window_.Text("基础_个人金钱"), "1000");
  ASSERT_TRUE(SellGoods(session_, "21", "12"));
  EXPECT_EQ(window_.Text("基础_个人金钱"), "2200");
  // The purchase follows the sale directly, so the label has to take both changes in turn: 1000 +
  // 1200 = 2200, then less by the price of two seeds.
  window_.SetIndex(kShopListControl, 0);
  dialogs_.QueueNumber("2");
  BuyChosenSeeds(session_);
  EXPECT_EQ(window_.Text("基础_个人金钱"), std::to_string(Gold()));
  EXPECT_LT(Gold(), 2200);
  // Stock cleared the requests after its own load, so 0 proves that neither the sale nor the
  // purchase asked for the profile.
  EXPECT_EQ(server_.requests().CountTo(kProfilePath), 0u);
}

// The run statistics follow the gold as the label does: a sale a few minutes after the
// profile load is in that minute's figures, with no profile asked for.
TEST_F(WarehouseShopTest, ASaleIsInTheRunStatisticsFiguresAtOnce) {
  std::string error;
  auto stats = RunStatistics::Open(folder_.Path() / "statistics.sqlite", clock_,
                                   RunStatistics::Mode::kRecord, &error);
  ASSERT_NE(stats, nullptr) << error;
  // Has to be set before Stock: the profile load inside it gives the first reading, 1000 gold,
  // which the first minute is checked for.
  session_.events = stats.get();
  Stock({{21, 12}});
  // Moves the sale into a minute of its own. The two minutes between get no row, so there are two
  // rows that lie 3 apart.
  clock_.Advance(std::chrono::minutes(3));
  ASSERT_TRUE(SellGoods(session_, "21", "12"));

  const std::vector<StatsMinute> minutes = stats->Minutes(stats->CurrentRun());
  ASSERT_EQ(minutes.size(), 2u);
  EXPECT_EQ(minutes[0].gold, 1000);
  EXPECT_EQ(minutes[1].minute - minutes[0].minute, 3);
  EXPECT_EQ(minutes[1].gold, 2200);
  // A sale changes gold alone, so the new minute repeats the experience known from the profile
  // load.
  EXPECT_EQ(minutes[1].experience, minutes[0].experience);
  EXPECT_EQ(server_.requests().CountTo(kProfilePath), 0u);
}

TEST_F(WarehouseShopTest, SellAllAnsweredNoSendsNothing) {
  Stock({{21, 2}});
  dialogs_.QueueYesNo(false);
  SellAllGoods(session_);
  // After a No there is just the question: no closing message follows it.
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].kind, Kind::YesNo);
  EXPECT_EQ(dialogs_.Shown()[0].text, "提示: 您确定要出售仓库内所有物品吗?");
  EXPECT_EQ(dialogs_.Shown()[0].title, "全部出售提示");
  EXPECT_TRUE(GamePaths().empty());
}

TEST_F(WarehouseShopTest, SellAllSellsEveryRowThenTellsAndReloads) {
  Stock({{21, 2}, {216, 10}});
  server_.knobs().Busy(kSalePath, 1);  // a refused row does not stop the others
  // No answer is queued here, yet the sales go out, so the test relies on an unqueued question
  // being answered with yes.
  SellAllGoods(session_);

  EXPECT_EQ(GamePaths(), (std::vector<std::string>{kSalePath, kSalePath, kProfilePath}));
  EXPECT_EQ(dialogs_.Texts(), (std::vector<std::string>{"提示: 您确定要出售仓库内所有物品吗?",
                                                        "提示: 仓库所有物品出售完毕!"}));
  EXPECT_EQ(dialogs_.Shown()[1].title, "提示");
  // The first sale met the busy server, so goods 21 are still listed after the reload: 2 pieces at
  // 100 make the 200 in the last column.
  EXPECT_EQ(window_.Rows(kWarehouseList),
            (std::vector<TableRow>{{"21", "红玫瑰", "2", "0", "100", "200"}}));
  // The second row was sold in spite of the first one's refusal: 10 pieces at 6 gold are 60.
  EXPECT_EQ(Gold(), 1000 + 60);
}

TEST_F(WarehouseShopTest, SellAllOnAnEmptyWarehouseStillTellsAndReloads) {
  Stock({});
  SellAllGoods(session_);
  // With no rows there is no sale to send, but the closing profile load still happens.
  EXPECT_EQ(GamePaths(), std::vector<std::string>{kProfilePath});
  EXPECT_EQ(dialogs_.Texts().back(), "提示: 仓库所有物品出售完毕!");
}

TEST_F(WarehouseShopTest, SellSelectedAsksForTheCountAndReloads) {
  Stock({{21, 12}, {216, 10}});
  window_.SetIndex(kWarehouseList, 1);
  dialogs_.QueueNumber("4");
  SellSelectedGoods(session_);

  const auto shown = dialogs_.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, Kind::Number);
  EXPECT_EQ(shown[0].text, "您正准备出售: 牵牛花\r\n请您输入需要出售的数量:");
  EXPECT_EQ(shown[0].title, "出售数量");
  // The box offers the whole stock of the chosen row, here all 10 pieces.
  EXPECT_EQ(shown[0].initial, "10");
  EXPECT_EQ(shown[1].text, "提示: 出售成功,详细信息请查看软件下方!");
  EXPECT_EQ(shown[1].title, "出售成功");
  EXPECT_EQ(shown[1].icon, BoxIcon::None);
  EXPECT_EQ(GamePaths(), (std::vector<std::string>{kSalePath, kProfilePath}));
  // The reload brings the list up to date: 10 in stock less the 4 sold leaves 6 in the count
  // column.
  EXPECT_EQ(window_.Cell(kWarehouseList, 1, 2), "6");
  // The sale's line comes first because the profile load after it logs a line too. 4 pieces at 6
  // gold give 24.
  EXPECT_EQ(LogMessages().front(), "卖出 牵牛花 4 件,获得 24 金币");
}

TEST_F(WarehouseShopTest, SellSelectedCancelledSendsNothing) {
  Stock({{21, 12}});
  window_.SetIndex(kWarehouseList, 0);
  dialogs_.QueueNumber(std::nullopt);
  SellSelectedGoods(session_);
  // The count box is the one dialog: a cancelled sale is not reported as a failed one.
  EXPECT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_TRUE(GamePaths().empty());
}

TEST_F(WarehouseShopTest, SellSelectedWithoutASelectionIsRefusedWithAWarning) {
  Stock({{21, 12}});
  SellSelectedGoods(session_);  // the box's initial text, empty, is confirmed

  const auto shown = dialogs_.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "您正准备出售: \r\n请您输入需要出售的数量:");
  EXPECT_EQ(shown[0].initial, "");
  EXPECT_EQ(shown[1].text, "提示: 出售失败,详细信息请查看软件下方!");
  EXPECT_EQ(shown[1].title, "出售失败");
  EXPECT_EQ(shown[1].icon, BoxIcon::Warning);
  // An empty count is refused before anything is sent.
  EXPECT_EQ(server_.requests().CountTo(kSalePath), 0u);
  // Without a row there is no name, hence the two spaces after 卖出. The second line comes from the
  // profile load, which follows a refused sale as well.
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"卖出  失败原因: 出售数量不正确", "正在初始化: 个人信息"}));
  EXPECT_EQ(GamePaths(), std::vector<std::string>{kProfilePath});
}

TEST_F(WarehouseShopTest, ATypedCountIsCheckedBeforeTheSaleOrPurchaseIsSent) {
  Stock({{21, 12}});
  window_.SetIndex(kShopListControl, 0);
  // Zero and a negative number are too small; a fraction, a trailing space and an exponent are not
  // plain digits. "4&type=216" would add a second type field to the form body if it were passed on
  // as typed. The last one is all digits and still refused, so counts have an upper bound too.
  for (const char* count : {"0", "-1", "2.5", "3 ", "1e3", "4&type=216", "100000001"}) {
    SCOPED_TRACE(count);
    dialogs_.QueueNumber(count);
    // Chosen anew on each pass, because a refused sale also reloads the profile, which empties and
    // refills this list. The shop row is chosen once, since a purchase reloads nothing.
    window_.SetIndex(kWarehouseList, 0);
    SellSelectedGoods(session_);
    dialogs_.QueueNumber(count);
    BuyChosenSeeds(session_);
  }
  EXPECT_EQ(server_.requests().CountTo(kSalePath), 0u);
  EXPECT_EQ(server_.requests().CountTo(kBuyPath), 0u);
  std::size_t failures = 0;
  for (const auto& box : dialogs_.Shown()) {
    // Skips the count boxes and leaves the result messages, each of which has to be a warning.
    if (box.kind != Kind::Message) continue;
    EXPECT_EQ(box.icon, BoxIcon::Warning) << box.text;
    ++failures;
  }
  // Seven counts, each tried in one sale and one purchase, give 14 warnings.
  EXPECT_EQ(failures, 14u);
  std::vector<std::string> refusals;
  for (const auto& message : LogMessages()) {
    // Each refused sale is followed by a profile load that logs this line; without it the refusals
    // stand in strict turns.
    if (message != "正在初始化: 个人信息") refusals.push_back(message);
  }
  ASSERT_EQ(refusals.size(), 14u);
  // Steps by two because each pass logs the sale's refusal first and the purchase's second.
  for (std::size_t i = 0; i < refusals.size(); i += 2) {
    EXPECT_EQ(refusals[i], "卖出 红玫瑰 失败原因: 出售数量不正确");
    EXPECT_EQ(refusals[i + 1], "购买种子, 牵牛花 ,失败原因: 购买数量不正确");
  }

  // Leading zeros are digits: the request carries the number.
  window_.SetIndex(kWarehouseList, 0);
  // Read as decimal this is 12, the whole stock; read as octal it would be 10.
  dialogs_.QueueNumber("012");
  SellSelectedGoods(session_);
  EXPECT_EQ(server_.requests().LastTo(kSalePath)->body,
            "gprand=0.1897265613079071&position=1&count=12&type=21&benew0908=1");
}

TEST_F(WarehouseShopTest, ChoosingAShopRowShowsNameLevelAndPrice) {
  window_.SetIndex(kShopListControl, 18);
  ShowChosenShopPlant(session_);
  EXPECT_EQ(window_.Text(kChosenPlantLabel), "当前选择: 丁香花 需要等级: 4  购买价格: 102");
}

TEST_F(WarehouseShopTest, BuyingBuysTheChosenRowsSeedWithoutReloading) {
  window_.SetIndex(kShopListControl, 0);
  dialogs_.QueueNumber("2");
  BuyChosenSeeds(session_);

  const auto shown = dialogs_.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "请您输入需要购买种子的数量:");
  EXPECT_EQ(shown[0].title, "种子数量");
  EXPECT_EQ(shown[0].initial, "1");
  EXPECT_EQ(shown[1].text, "提示: 购买成功,详细信息请查看软件下方!");
  EXPECT_EQ(shown[1].title, "购买成功");
  EXPECT_EQ(GamePaths(), std::vector<std::string>{kBuyPath});
  // Seeds and grown plants have different numbers: the seed of 牵牛花 is 116, while the plant in the
  // warehouse is 216.
  EXPECT_EQ(server_.requests().LastTo(kBuyPath)->body,
            "gprand=0.1897265613079071&benew0908=1&type=116&count=2");
  EXPECT_EQ(server::SeedsOf(server_.world(), kPlayer), (std::vector<GoodsLine>{{116, 2}}));
}

TEST_F(WarehouseShopTest, BuyingCancelledOrWithoutASelection) {
  dialogs_.QueueNumber(std::nullopt);
  BuyChosenSeeds(session_);
  EXPECT_TRUE(GamePaths().empty());

  // Nothing is queued, so the box's initial "1" is confirmed. Unlike a sale with an empty count,
  // this purchase does reach the server and fails there.
  BuyChosenSeeds(session_);  // no row chosen: an empty seed number
  EXPECT_EQ(server_.requests().LastTo(kBuyPath)->body,
            "gprand=0.1897265613079071&benew0908=1&type=&count=1");
  const auto last = dialogs_.Shown().back();
  EXPECT_EQ(last.text, "提示: 购买失败,详细信息请查看软件下方!");
  EXPECT_EQ(last.title, "购买失败");
  EXPECT_EQ(last.icon, BoxIcon::Warning);
}

TEST_F(WarehouseShopTest, TheRouterRunsTheHandlersOfThePage) {
  InputRouter router;
  RegisterWarehouseAndShopHandlers(router);
  Stock({{21, 1}});

  window_.SetIndex(kShopListControl, 2);
  ASSERT_TRUE(router.Dispatch(session_, {"商店_植物商店", ControlEvent::ItemChosen}));
  // Read straight after Dispatch with no WaitIdle, so choosing a row has to update the label
  // before Dispatch returns.
  EXPECT_EQ(window_.Text(kChosenPlantLabel), "当前选择: 梅花 需要等级: 2 购买价格: 60");

  ASSERT_TRUE(router.Dispatch(session_, {"仓库_刷新仓库", ControlEvent::Clicked}));
  // Waiting after each click keeps the requests in a known order and makes sure that a queued
  // answer goes to the box it is meant for.
  lanes_.WaitIdle();
  ASSERT_TRUE(router.Dispatch(session_, {"仓库_出售全部", ControlEvent::Clicked}));
  lanes_.WaitIdle();
  // Leaves no row chosen, so the sell button opens its box without a name; the cancel queued next
  // ends it there.
  window_.SetIndex(kWarehouseList, -1);
  dialogs_.QueueNumber(std::nullopt);
  ASSERT_TRUE(router.Dispatch(session_, {"仓库_出售植物", ControlEvent::Clicked}));
  lanes_.WaitIdle();
  dialogs_.QueueNumber(std::nullopt);
  ASSERT_TRUE(router.Dispatch(session_, {"商店_购买植物", ControlEvent::Clicked}));
  lanes_.WaitIdle();

  // The refresh loads the profile once; selling everything sends one sale for the single row and
  // loads it again. The two cancelled boxes add nothing.
  EXPECT_EQ(GamePaths(), (std::vector<std::string>{kProfilePath, kSalePath, kProfilePath}));
  // Four boxes: the question and the closing message of selling everything, then one count box
  // each for selling and buying.
  EXPECT_EQ(dialogs_.Shown().size(), 4u);
}

TEST_F(WarehouseShopTest, ADoubleClickedSellSendsOneSale) {
  InputRouter router;
  RegisterWarehouseAndShopHandlers(router);
  Stock({{21, 12}});
  window_.SetIndex(kWarehouseList, 0);
  // The first click's sale is still on its way when the second click comes.
  server_.knobs().Delay(std::chrono::milliseconds(300), kSalePath);
  // One answer for two clicks: if the second click also started a sale, its box would find no
  // queued answer and bring a further dialog and request.
  dialogs_.QueueNumber("5");
  ASSERT_TRUE(router.Dispatch(session_, {"仓库_出售植物", ControlEvent::Clicked}));
  // The router still reports the click as handled, although it starts no second sale.
  ASSERT_TRUE(router.Dispatch(session_, {"仓库_出售植物", ControlEvent::Clicked}));
  lanes_.WaitIdle();

  ASSERT_EQ(server_.requests().CountTo(kSalePath), 1u);
  EXPECT_EQ(server_.requests().LastTo(kSalePath)->body,
            "gprand=0.1897265613079071&position=1&count=5&type=21&benew0908=1");
  EXPECT_EQ(dialogs_.Texts(), (std::vector<std::string>{
                                  "您正准备出售: 红玫瑰\r\n请您输入需要出售的数量:",
                                  "提示: 出售成功,详细信息请查看软件下方!"}));
  // Once the work is done, the button works again.
  dialogs_.QueueNumber(std::nullopt);
  ASSERT_TRUE(router.Dispatch(session_, {"仓库_出售植物", ControlEvent::Clicked}));
  lanes_.WaitIdle();
  // Two boxes from the first sale and one from the cancelled third click.
  EXPECT_EQ(dialogs_.Shown().size(), 3u);
}

TEST_F(WarehouseShopTest, SellAllSellsOneSnapshotWhileRefreshesRun) {
  Stock({{21, 2}, {216, 10}, {217, 3}, {233, 1}});
  // Each sale takes a while; meanwhile another thread reloads the profile again and again,
  // emptying and refilling the warehouse list and its record.
  server_.knobs().Delay(std::chrono::milliseconds(60), kSalePath);
  // Both flags are shared between the threads, so they are atomic: one ends the refresher's loop,
  // the other counts its finished loads.
  std::atomic<bool> selling = true;
  std::atomic<int> reloads = 0;
  std::thread refresher([&] {
    while (selling) {
      LoadProfile(session_);
      ++reloads;
    }
  });
  SellAllGoods(session_);
  // Has to be cleared before the join, since the refresher leaves its loop on nothing else.
  selling = false;
  refresher.join();

  // With fewer than two reloads during the sales, the checks below would pass without having
  // tested any overlap.
  ASSERT_GT(reloads, 1) << "the race did not run";
  std::vector<std::string> sales;
  for (const auto& request : server_.requests().To(kSalePath)) sales.push_back(request.body);
  // Numbers, counts and order have to be those of the list at the start. Reading the live list
  // between sales could meet it half filled, and a row would be skipped or sold twice.
  EXPECT_EQ(sales, (std::vector<std::string>{
                       "gprand=0.1897265613079071&position=1&count=2&type=21&benew0908=1",
                       "gprand=0.1897265613079071&position=1&count=10&type=216&benew0908=1",
                       "gprand=0.1897265613079071&position=1&count=3&type=217&benew0908=1",
                       "gprand=0.1897265613079071&position=1&count=1&type=233&benew0908=1"}));
  EXPECT_TRUE(server::WarehouseOf(server_.world(), kPlayer).empty());
}

}  // namespace
}  // namespace floravin
