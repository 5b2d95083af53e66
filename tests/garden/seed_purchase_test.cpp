/*
 * Checks buying seeds against the test server: the return value, the exact log line, the request
 * body and the seeds the player then owns. The fixture empties the player's goods first, and tests
 * set the account's gold directly in the server's world, so a refusal comes from the server's own
 * figures.
 */
#include "garden/seed_purchase.h"

#include <gtest/gtest.h>

#include "server/world/player_goods.h"
#include "support/game_session.h"

namespace floravin {
namespace {

class BuySeedTest : public test::GameSessionTest {
 protected:
  BuySeedTest() { server::ClearGoods(server_.world(), kPlayer); }

  // Writes to the server's account, not to the session's records.
  void SetGold(std::int64_t gold) {
    auto account = server_.world().FindAccount(kPlayer);
    account->rosemoney = gold;
    ASSERT_TRUE(server_.world().UpdateAccount(*account));
  }
};

// Two seeds at 36 cost 72, which leaves 928 of the 1000 gold the account starts with.
TEST_F(BuySeedTest, ASuccessLogsWhatWasSpentAndWhatIsLeft) {
  EXPECT_TRUE(BuySeed(session_, "116", "2", "牵牛花"));
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"购买种子, 牵牛花 数量:2 消耗金币: 72 剩余金币: 928"});
  EXPECT_EQ(server_.requests().Last()->body,
            "gprand=0.1897265613079071&benew0908=1&type=116&count=2");
  EXPECT_EQ(server::SeedsOf(server_.world(), kPlayer), (std::vector<server::GoodsLine>{{116, 2}}));
}

TEST_F(BuySeedTest, RefusalsLogTheirReasonInOrder) {
  struct Case {
    const char* seed;
    const char* count;
    const char* name;
    std::int64_t gold;
    const char* line;
  };
  // The seed costs 36, so 35 gold is one short. The last two cases have gold to spare, which
  // leaves the unsold seed and the zero count as the reasons.
  const Case cases[] = {
      // Level 30 needed, and too dear as well: the level is told first.
      {"130", "1", "蝴蝶兰", 10, "购买种子, 蝴蝶兰 ,等级不足,失败!"},
      {"116", "1", "牵牛花", 35, "购买种子, 牵牛花 ,金钱不足,失败!"},
      {"131", "1", "老虎花", 1000, "购买种子, 老虎花 ,失败原因: 商店没有出售这种种子"},
      {"116", "0", "牵牛花", 1000, "购买种子, 牵牛花 ,失败原因: 购买数量不正确"},
  };
  for (const auto& c : cases) {
    SetGold(c.gold);
    // Empties the log, so that each case compares its own line only.
    log_.Replace({});
    EXPECT_FALSE(BuySeed(session_, c.seed, c.count, c.name));
    EXPECT_EQ(LogMessages(), std::vector<std::string>{c.line});
  }
  // Checked once after the loop: none of the refusals may have left a seed behind.
  EXPECT_TRUE(server::SeedsOf(server_.world(), kPlayer).empty());
}

TEST_F(BuySeedTest, ANoAnswerIsARefusal) {
  // Nothing is expected to listen on this port, so the request fails without an answer.
  session_.addresses = ServiceAddresses::AllAt("http://127.0.0.1:1");
  EXPECT_FALSE(BuySeed(session_, "116", "1", "牵牛花"));
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"购买种子, 牵牛花 ,失败原因: 服务器没有应答!"});
}

}  // namespace
}  // namespace floravin
