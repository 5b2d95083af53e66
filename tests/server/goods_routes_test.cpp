// The local server's game rules for the profile, selling, buying and the daily extras,
// exercised over loopback the way the program calls them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/game_call.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "text/response_document.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

using server::GoodsLine;

// Each test has a fresh player and drives the rules through Call. The world is read or changed
// directly just to prepare a case or to prove that an answer matches what was stored.
class GoodsRoutesTest : public test::GameSessionTest {
 protected:
  static constexpr std::int64_t kFriend = 20002;

  GameAnswer Call(std::string_view cgi, std::string_view fields) {
    return GameCall(session_.addresses, cgi, fields);
  }
  server::Account Account(std::int64_t uin = kPlayer) {
    return server_.world().FindAccount(uin).value();
  }
  // Works on a copy of the account and writes it back, so it belongs between requests and not
  // beside running ones. ASSERT_TRUE needs a function without a result, and on failure it leaves
  // this helper but not the test that called it.
  void Edit(const std::function<void(server::Account&)>& edit, std::int64_t uin = kPlayer) {
    auto account = Account(uin);
    edit(account);
    ASSERT_TRUE(server_.world().UpdateAccount(account));
  }
};

// These amounts are what the other tests count from, so a change to the starting goods changes
// their numbers as well.
TEST_F(GoodsRoutesTest, ANewPlayerStartsWithGoldSeedsAndAFirstHarvest) {
  EXPECT_EQ(Account().rosemoney, 1000);
  EXPECT_EQ(server::SeedsOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{116, 5}, {117, 2}}));
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{22, 2}, {216, 10}}));
}

TEST_F(GoodsRoutesTest, TheProfileListsThePlayerThenGoodsByNumber) {
  Edit([](server::Account& a) {
    a.experice = 800;
    a.charmtotal = 11;
  });
  const GameAnswer answer = Call("rosary0909_get_init_first_self", "benew0908=1&selforfriend=0");
  ASSERT_TRUE(answer.Succeeded());
  // The order is part of what is checked: the player's own fields, then the warehouse by number,
  // then the seeds by number.
  EXPECT_EQ(ResponseFieldNames(answer.Document()),
            (std::vector<std::string>{
                "result", "resultstr", "uin", "usernic", "is_gamevip", "paylevelname", "charmlevel",
                "charmtotal", "expericelevel", "experice", "rosemoney", "vegetablefruit22",
                "vegetablefruit216", "vegetableseed116", "vegetableseed117"}));
  // 800 experience makes level 3 and, below, a charm of 11 makes level 2. The levels are worked
  // out by the server, since the test set nothing but the totals.
  EXPECT_EQ(answer.Field("expericelevel"), "3");
  EXPECT_EQ(answer.Field("charmlevel"), "2");
  EXPECT_EQ(answer.Field("usernic"), "\"花匠\"");
  EXPECT_EQ(answer.Field("vegetablefruit216"), "10");
}

TEST_F(GoodsRoutesTest, TheProfileShowsGoldAndGoodsOfOneMoment) {
  // While goods are sold, every profile answer must show the gold and the warehouse of the
  // same moment: gold + unit price x goods left stays what it was.
  constexpr int kSales = 600;
  server::SetWarehouseCount(server_.world(), kPlayer, 216, kSales);
  // 1000 gold and 600 goods at 6 each make 4600. After 100 sales it is 1600 gold and 500 goods,
  // again 4600. Gold read after a sale together with goods counted before it would give 4606.
  const std::int64_t worth = Account().rosemoney + 6 * kSales;
  // Written by the seller and read by the loop below at the same time, hence atomic.
  std::atomic<bool> selling = true;
  std::thread seller([&] {
    for (int i = 0; i < kSales; ++i) {
      Call("rosary0907_sale_vegetable", "position=1&count=1&type=216&benew0908=1");
    }
    selling = false;
  });
  int answers = 0;
  int mismatches = 0;
  // The second condition makes sure that at least one profile is read even if the seller is done
  // before the loop begins.
  while (selling || answers == 0) {
    const GameAnswer profile = Call("rosary0909_get_init_first_self", "benew0908=1&selforfriend=0");
    ++answers;
    const std::int64_t gold = TextToInt(profile.Field("rosemoney"));
    const std::int64_t left = TextToInt(profile.Field("vegetablefruit216"));
    // Mismatches are counted and judged after the join. A fatal assertion here would leave the
    // test with the thread still running, and destroying an unjoined std::thread ends the whole
    // program.
    if (gold + 6 * left != worth) ++mismatches;
  }
  seller.join();
  EXPECT_EQ(mismatches, 0) << "of " << answers << " profile answers";
  // All 600 are sold by now, so the whole worth of 4600 must have turned into gold.
  EXPECT_EQ(Account().rosemoney, worth);
}

TEST_F(GoodsRoutesTest, SellingTurnsGoodsIntoGold) {
  const GameAnswer sold =
      Call("rosary0907_sale_vegetable", "position=1&count=4&type=216&benew0908=1");
  ASSERT_TRUE(sold.Succeeded()) << sold.Text();
  // 4 goods at 6 gold each, which takes the purse from 1000 to 1024 and the stock from 10 to 6.
  EXPECT_EQ(sold.Field("rosemoneyadd"), "24");
  EXPECT_EQ(Account().rosemoney, 1024);
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{22, 2}, {216, 6}}));

  struct Case {
    const char* fields;
    const char* reason;
  };
  // The first row asks for one more than the 6 left by the sale above and must name that number.
  // Zero, a negative count and text share one reason, and an empty type is treated like goods the
  // player does not have.
  const Case refusals[] = {
      {"count=7&type=216", "仓库中的数量不足,只有 6 件"},
      {"count=1&type=21", "仓库中没有这种物品"},
      {"count=0&type=216", "出售数量不正确"},
      {"count=-1&type=216", "出售数量不正确"},
      {"count=x&type=216", "出售数量不正确"},
      {"count=1&type=", "仓库中没有这种物品"},
  };
  for (const auto& c : refusals) {
    const GameAnswer refused = Call("rosary0907_sale_vegetable", c.fields);
    EXPECT_FALSE(refused.Succeeded()) << c.fields;
    EXPECT_EQ(refused.FailureReason(), c.reason) << c.fields;
  }
  EXPECT_EQ(Account().rosemoney, 1024);
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{22, 2}, {216, 6}}));
}

TEST_F(GoodsRoutesTest, BuyingChecksLevelThenGold) {
  // Exactly the price of two seeds at 36 each, so the purchase must go through when it empties the
  // purse.
  Edit([](server::Account& a) { a.rosemoney = 72; });
  const GameAnswer bought = Call("rosary0908_rosemoney_buy_seed", "type=116&count=2");
  ASSERT_TRUE(bought.Succeeded()) << bought.Text();
  EXPECT_EQ(bought.Field("rosemoneyuse"), "72");
  EXPECT_EQ(bought.Field("rosemoneyleft"), "0");
  EXPECT_EQ(server::SeedsOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{116, 7}, {117, 2}}));

  // The purse is at 0 and this seed needs no level the player lacks, so gold alone is the
  // obstacle.
  const GameAnswer poor = Call("rosary0908_rosemoney_buy_seed", "type=116&count=1");
  EXPECT_TRUE(Contains(poor.Text(), "您当前的金币数量为")) << poor.Text();

  Edit([](server::Account& a) { a.rosemoney = 100000; });
  // Now gold is plentiful and the player still has no experience, which leaves the level as the
  // obstacle.
  const GameAnswer young = Call("rosary0908_rosemoney_buy_seed", "type=117&count=1");
  EXPECT_TRUE(Contains(young.Text(), "种子需要达到等级")) << young.Text();
  Edit([](server::Account& a) { a.experice = 100; });  // level 1
  EXPECT_TRUE(Call("rosary0908_rosemoney_buy_seed", "type=117&count=1").Succeeded());
  EXPECT_TRUE(Call("rosary0908_rosemoney_buy_seed", "type=139&count=1").Succeeded())
      << "千屈菜 is sold by its seed number";

  // 36 times this count is about 3.6e19, beyond the 9.2e18 a signed 64-bit number can hold. The
  // answer must still be that the gold falls short, not a price that wrapped around to something
  // small.
  const GameAnswer huge =
      Call("rosary0908_rosemoney_buy_seed", "type=116&count=999999999999999999");
  EXPECT_TRUE(Contains(huge.Text(), "您当前的金币数量为")) << "a price past any purse";
  // The two purchases after the refill cost 58 and 999 together. Neither the refusal for level nor
  // the huge order took any gold.
  EXPECT_EQ(Account().rosemoney, 100000 - 58 - 999);
}

TEST_F(GoodsRoutesTest, TheTreeGivesABeginAndThreePlaysADay) {
  const std::string shake = "benew0908=1&type=5&kind=5";
  // Playing needs a begin on the same day, and this refusal uses up nothing: the full round below
  // still works.
  EXPECT_EQ(Call("rosary0903_play", shake).FailureReason(), "请先开始摇花");
  const auto goodsBefore = server::WarehouseOf(server_.world(), kPlayer);
  const auto seedsBefore = server::SeedsOf(server_.world(), kPlayer);
  const auto before = Account();

  // Step 1 is the begin and steps 2 to 4 are the three plays. The begin counts as a step of its
  // own and brings an award too.
  for (int step = 1; step <= 4; ++step) {
    const GameAnswer answer = Call(step == 1 ? "rosary0903_begin_play" : "rosary0903_play", shake);
    ASSERT_TRUE(answer.Succeeded()) << step << answer.Text();
    EXPECT_EQ(answer.RawField("currentstep"), std::to_string(step));
    EXPECT_FALSE(answer.RawField("currentawardname").empty());
  }
  const auto after = Account();
  // The test does not settle which awards come, so a change in any one of gold, experience,
  // warehouse or seeds is enough.
  EXPECT_TRUE(after.rosemoney != before.rosemoney || after.experice != before.experice ||
              server::WarehouseOf(server_.world(), kPlayer) != goodsBefore ||
              server::SeedsOf(server_.world(), kPlayer) != seedsBefore)
      << "the awards land in the world";

  EXPECT_FALSE(Call("rosary0903_play", shake).Succeeded());
  EXPECT_FALSE(Call("rosary0903_begin_play", shake).Succeeded());
  EXPECT_FALSE(Call("rosary0903_begin_play", "benew0908=1").Succeeded()) << "not a tree shake";

  server_.clock().Advance(std::chrono::hours(24));
  EXPECT_TRUE(Call("rosary0903_begin_play", shake).Succeeded());
}

TEST_F(GoodsRoutesTest, DiggingOnceADay) {
  const GameAnswer dug = Call("rosary0903_dig_pet", "benew0908=1");
  ASSERT_TRUE(dug.Succeeded());
  EXPECT_FALSE(dug.RawField("awardname").empty());
  EXPECT_FALSE(Call("rosary0903_dig_pet", "benew0908=1").Succeeded());
  // From 08:00 these 16 hours reach midnight exactly. Digging is allowed again although less than
  // 24 hours have passed, so the limit goes by the calendar day.
  server_.clock().Advance(std::chrono::hours(16));  // 2024-05-02 00:00 local time
  EXPECT_TRUE(Call("rosary0903_dig_pet", "benew0908=1").Succeeded());
}

TEST_F(GoodsRoutesTest, MembershipGiftsAreForMembersOncePerTypeADay) {
  EXPECT_EQ(Call("rosary0912_gamevip_gifts", "gifttype=1&benew0908=1").FailureReason(),
            "您还不是蓝钻用户,不能领取礼包");
  // Membership is the one thing changed, and the same request that was refused above now succeeds.
  Edit([](server::Account& a) { a.isGamevip = 1; });
  const std::int64_t gold = Account().rosemoney;
  EXPECT_TRUE(Call("rosary0912_gamevip_gifts", "gifttype=1&benew0908=1").Succeeded());
  EXPECT_EQ(Account().rosemoney, gold + 100);
  EXPECT_FALSE(Call("rosary0912_gamevip_gifts", "gifttype=1&benew0908=1").Succeeded());
  // The gift of type 1 is used up for the day, yet type 2 is still open, as the limit is kept for
  // each type.
  EXPECT_TRUE(Call("rosary0912_gamevip_gifts", "gifttype=2&benew0908=1").Succeeded());
  for (const char* type : {"0", "11", ""}) {
    EXPECT_EQ(Call("rosary0912_gamevip_gifts", std::string("gifttype=") + type).FailureReason(),
              "礼包类型不正确");
  }
}

TEST_F(GoodsRoutesTest, SendingRosesMovesThemAndCharmsTheReceiver) {
  server_.SignIn(kFriend, "pw", "好友");
  // Empties what the friend received as a new player, so that the comparison below sees the sent
  // roses and nothing else.
  server::ClearGoods(server_.world(), kFriend);
  server::SetWarehouseCount(server_.world(), kPlayer, 25, 3);
  const std::string head = "position=0&benew0908=1&sendcount=";

  ASSERT_TRUE(Call("rosary0903_send", head + "2&rosetype=25&frienduin=20002").Succeeded());
  EXPECT_EQ(server::WarehouseOf(server_.world(), kFriend), (std::vector<GoodsLine>{{25, 2}}));
  // Each rose brings the receiver 5 charm, so two bring 10.
  EXPECT_EQ(Account(kFriend).charmtotal, 2 * 5);

  struct Case {
    std::string fields;
    const char* reason;
  };
  // One rose is left after the first gift. The rows about the receiver ask for 1 and could be
  // filled from stock, so the receiver is what they fail on. Number 216 is in stock with 10 but is
  // no rose.
  const Case refusals[] = {
      {head + "1&rosetype=25&frienduin=", "对方帐号不存在"},
      {head + "1&rosetype=25&frienduin=55555", "对方帐号不存在"},
      {head + "1&rosetype=25&frienduin=10001", "不能赠送给自己"},
      {head + "2&rosetype=25&frienduin=20002", "仓库中的玫瑰数量不足"},
      {head + "0&rosetype=25&frienduin=20002", "赠送数量不正确"},
      {head + "1&rosetype=216&frienduin=20002", "只能赠送玫瑰"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(Call("rosary0903_send", c.fields).FailureReason(), c.reason) << c.fields;
  }
  // Of three roses two were sent, and the refusals took none of the last.
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{22, 2}, {25, 1}, {216, 10}}));
}

TEST_F(GoodsRoutesTest, WateringAFriendOncePerFriendADay) {
  server_.SignIn(kFriend, "pw", "好友");
  // Watering uses the same request as sending roses, told apart by rosetype 37. It carries no
  // count and works although the starting warehouse holds nothing of that number.
  const std::string water = "rosetype=37&benew0908=1&frienduin=";
  EXPECT_TRUE(Call("rosary0903_send", water + "20002").Succeeded());
  EXPECT_FALSE(Call("rosary0903_send", water + "20002").Succeeded());
  EXPECT_EQ(Call("rosary0903_send", water).FailureReason(), "对方帐号不存在");
  server_.clock().Advance(std::chrono::hours(24));
  EXPECT_TRUE(Call("rosary0903_send", water + "20002").Succeeded());
}

}  // namespace
}  // namespace floravin
