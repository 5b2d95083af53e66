/*
 * Runs the optional extras and rose sending against a test server and judges each run by what it
 * leaves behind: the requests the server recorded, the lines in the log and, for roses, the goods
 * in both warehouses. The fixture ticks four boxes and fills in a watering target; a test then
 * changes boxes, targets, goods or the clock, calls RunSideFeatures or a single extra, and
 * compares. Request bodies are compared as whole strings, so the order of their parameters is
 * fixed too. Requests and log lines pile up within a test until it clears them.
 */
#include "automation/side_features.h"

#include <gtest/gtest.h>

#include "server/world/player_goods.h"
#include "settings/window_settings.h"
#include "support/game_session.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr const char* kBegin = "/cgi-bin/rosary0903_begin_play";
constexpr const char* kPlay = "/cgi-bin/rosary0903_play";
constexpr const char* kDig = "/cgi-bin/rosary0903_dig_pet";
constexpr const char* kGifts = "/cgi-bin/rosary0912_gamevip_gifts";
constexpr const char* kSend = "/cgi-bin/rosary0903_send";

class SideFeaturesTest : public test::GameSessionTest {
 protected:
  static constexpr std::int64_t kFriend = 20002;

  // Signing in 20002 makes it an account the server knows. Watering an unknown number is refused
  // without a log line, so the target text set below has to name the same account as kFriend.
  SideFeaturesTest() {
    server_.SignIn(kFriend, "pw", "好友");
    auto account = server_.world().FindAccount(kPlayer);
    account->isGamevip = 2;
    server_.world().UpdateAccount(*account);
    for (const char* box : {"辅助_自动摇花", "辅助_自动挖宝", "辅助_领取礼包", "辅助_自动浇水"}) {
      window_.SetChecked(box, true);
    }
    window_.SetText("辅助_浇水目标", "20002");
  }

  // Log messages that begin with prefix.
  std::vector<std::string> MessagesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& m : LogMessages()) {
      if (m.starts_with(prefix)) found.push_back(m);
    }
    return found;
  }
};

TEST_F(SideFeaturesTest, AllFourExtrasRunInOrder) {
  RunSideFeatures(session_);

  // One begin and three plays make up the four shakes, since the begin request already counts as
  // the first. With one dig, ten gifts and one watering a full run is 1 + 3 + 1 + 10 + 1 = 16
  // requests.
  std::vector<std::string> expected = {kBegin, kPlay, kPlay, kPlay, kDig};
  for (int i = 0; i < 10; ++i) expected.push_back(kGifts);
  expected.push_back(kSend);
  EXPECT_EQ(GamePaths(), expected);

  const auto gifts = server_.requests().To(kGifts);
  // Gift types count from 1, so index 0 must carry gifttype=1 and index 9 gifttype=10. The loop
  // would pass on an empty list; it is the path comparison above that fixes the number at ten.
  for (std::size_t i = 0; i < gifts.size(); ++i) {
    EXPECT_EQ(gifts[i].body,
              "gprand=0.1897265613079071&gifttype=" + std::to_string(i + 1) + "&benew0908=1");
  }
  for (const char* path : {kBegin, kPlay}) {
    EXPECT_EQ(server_.requests().LastTo(path)->body,
              "gprand=0.1897265613079071&benew0908=1&type=5&kind=5");
  }
  EXPECT_EQ(server_.requests().LastTo(kDig)->body, "gprand=0.1897265613079071&benew0908=1");
  EXPECT_EQ(server_.requests().LastTo(kSend)->body,
            "gprand=0.1897265613079071&frienduin=20002&rosetype=37&benew0908=1");

  const auto messages = LogMessages();
  // This has to be an ASSERT, because the checks below index messages 0 to 5 and would read past
  // the end of a shorter list.
  ASSERT_EQ(messages.size(), 6u) << "four shakes, one dig, one watering; gifts are not logged";
  for (int step = 1; step <= 4; ++step) {
    const std::string prefix = "第" + std::to_string(step) + "次摇花成功,获得: ";
    ASSERT_TRUE(messages[step - 1].starts_with(prefix)) << messages[step - 1];
    // What was won is left open: the line must hold something after the prefix, and no double
    // quote.
    EXPECT_GT(messages[step - 1].size(), prefix.size());
    EXPECT_FALSE(Contains(messages[step - 1], "\""));
  }
  EXPECT_TRUE(messages[4].starts_with("自动挖宝成功,获得: ")) << messages[4];
  EXPECT_FALSE(Contains(messages[4], "\""));
  EXPECT_EQ(messages[5], "自动为 20002 浇水成功!");
}

TEST_F(SideFeaturesTest, OnlyTickedExtrasRun) {
  struct Case {
    const char* box;
    std::vector<std::string> paths;
  };
  // The last row ticks a box that RunSideFeatures sends nothing for, so its list of paths is
  // empty.
  const Case cases[] = {
      {"辅助_自动摇花", {kBegin, kPlay, kPlay, kPlay}},
      {"辅助_自动挖宝", {kDig}},
      {"辅助_领取礼包", std::vector<std::string>(10, kGifts)},
      {"辅助_自动浇水", {kSend}},
      {"辅助_自动嫁接", {}},
  };
  for (const auto& c : cases) {
    for (const char* box :
         {"辅助_自动摇花", "辅助_自动挖宝", "辅助_领取礼包", "辅助_自动浇水", "辅助_自动嫁接"}) {
      // Exactly one box is ticked in each round. The string_view makes this a comparison of the
      // texts; == on two const char* would compare addresses.
      window_.SetChecked(box, std::string_view(box) == c.box);
    }
    server_.requests().Clear();
    RunSideFeatures(session_);
    EXPECT_EQ(GamePaths(), c.paths) << c.box;
  }
}

TEST_F(SideFeaturesTest, AFailedPlayDoesNotEndTheShaking) {
  // One busy answer among the plays leaves three successes out of four requests. The last line is
  // numbered 3 and not 4, as the number counts successful shakes rather than requests.
  server_.knobs().Busy(kPlay, 1);
  ShakeTree(session_);
  EXPECT_EQ(GamePaths(), (std::vector<std::string>{kBegin, kPlay, kPlay, kPlay}));
  const auto shakes = MessagesStartingWith("第");
  ASSERT_EQ(shakes.size(), 3u);
  EXPECT_TRUE(shakes[2].starts_with("第3次摇花成功"));
}

TEST_F(SideFeaturesTest, RefusedExtrasWriteNothingAndTheNextDayGrantsThemAgain) {
  RunSideFeatures(session_);
  // Only the log is emptied here. The recorded requests stay, which is why the count below covers
  // both runs, 2 * 16 = 32.
  log_.Replace({});
  RunSideFeatures(session_);
  EXPECT_TRUE(LogMessages().empty()) << "shake, dig, gifts and watering are daily";
  EXPECT_EQ(GamePaths().size(), 2u * 16u) << "every request is still sent";

  // A full 24 hours reaches the next day whatever the hour the clock started at.
  server_.clock().Advance(std::chrono::hours(24));
  RunSideFeatures(session_);
  EXPECT_EQ(LogMessages().size(), 6u);
}

TEST_F(SideFeaturesTest, WateringAnUnknownAccountIsRefusedSilently) {
  window_.SetText("辅助_浇水目标", "55555");
  // 55555 is a well-formed number, so it passes the check made before sending and one request goes
  // out. The refusal is the server's answer, and unlike a malformed target it leaves no log line.
  WaterFriend(session_);
  EXPECT_TRUE(LogMessages().empty());
  EXPECT_EQ(server_.requests().CountTo(kSend), 1u);
}

// The target boxes are restored from the settings file, which may hold anything.
TEST_F(SideFeaturesTest, ATargetFromTheSettingsFileThatIsNoAccountNumberIsRefusedWithALogLine) {
  // Each text breaks the rule in its own way: the last is one above the largest signed 64-bit
  // number, and the one with & would put a second rosetype into the request body. A blank before
  // digits is refused, not trimmed.
  for (const char* target : {"abc", "20002x", " 20002", "20002&rosetype=21", "-20002", "+20002",
                             "0", "2.5", "９９", "9223372036854775808"}) {
    SCOPED_TRACE(target);
    ASSERT_TRUE(WriteSetting(settings_, "辅助_浇水目标", target));
    ASSERT_TRUE(WriteSetting(settings_, "辅助_送花目标", target));
    ASSERT_TRUE(LoadSettings(window_, settings_));
    // Emptied for each target, so that the two expected lines belong to this target alone; they
    // repeat its text unchanged.
    log_.Replace({});
    WaterFriend(session_);
    SendRoses(session_, "25", "3", window_.Text("辅助_送花目标"));
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{
                  "自动为 " + std::string(target) + " 浇水失败: 浇水目标不是有效的QQ号码!",
                  "赠送玫瑰给 " + std::string(target) + " 失败!"}));
  }
  // The requests are not cleared in the loop, so this zero covers both calls for all ten targets.
  EXPECT_EQ(server_.requests().CountTo(kSend), 0u);

  // The largest account number passes the check and goes out as it is.
  ASSERT_TRUE(WriteSetting(settings_, "辅助_浇水目标", "9223372036854775807"));
  ASSERT_TRUE(LoadSettings(window_, settings_));
  WaterFriend(session_);
  EXPECT_EQ(server_.requests().LastTo(kSend)->body,
            "gprand=0.1897265613079071&frienduin=9223372036854775807&rosetype=37&benew0908=1");
}

TEST_F(SideFeaturesTest, SendRosesMovesTheRosesOrLogsTheRefusal) {
  // Both sides start empty so that the final warehouses can be compared exactly. The three roses
  // must be put in after the clearing, which would remove them.
  server::ClearGoods(server_.world(), kPlayer);
  server::ClearGoods(server_.world(), kFriend);
  server::SetWarehouseCount(server_.world(), kPlayer, 25, 3);

  SendRoses(session_, "25", "3", "20002");
  SendRoses(session_, "25", "1", "20002");  // none left
  SendRoses(session_, "25", "1", "x");      // no account: refused before sending

  EXPECT_EQ(server_.requests().To(kSend).at(0).body,
            "gprand=0.1897265613079071&position=0&benew0908=1&sendcount=3&rosetype=25&"
            "frienduin=20002");
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"赠送 蓝玫瑰 给 20002 3 朵!", "赠送玫瑰给 20002 失败!",
                                      "赠送玫瑰给 x 失败!"}));
  // The second and third calls log the same kind of failure, and only this count tells them apart:
  // the second was sent and refused for lack of roses, the third never left.
  EXPECT_EQ(server_.requests().CountTo(kSend), 2u);
  EXPECT_TRUE(server::WarehouseOf(server_.world(), kPlayer).empty());
  EXPECT_EQ(server::WarehouseOf(server_.world(), kFriend),
            (std::vector<server::GoodsLine>{{25, 3}}));
}

// An empty target is no failure: the extra sends nothing, and each of the two says so once in
// a run, however often it is passed over (a box of blanks counts as empty).
TEST_F(SideFeaturesTest, AnEmptyTargetSendsNothingAndSaysSoOncePerRun) {
  server::ClearGoods(server_.world(), kPlayer);
  // With three roses in stock, an unchanged warehouse at the end shows that none were moved.
  server::SetWarehouseCount(server_.world(), kPlayer, 25, 3);
  for (const char* target : {"", "  "}) {
    window_.SetText("辅助_浇水目标", target);
    // Two targets times three passes give 6 waterings and 12 rose sendings, yet only two log
    // lines. The notice is therefore not repeated for the blank target after the empty one, nor
    // for rose 21 after rose 25.
    for (int pass = 0; pass < 3; ++pass) {
      WaterFriend(session_);
      SendRoses(session_, "25", "3", target);
      SendRoses(session_, "21", "1", target);
    }
  }
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"自动浇水: 未填写目标号码, 本次运行不浇水",
                                                     "自动送花: 未填写目标号码, 本次运行不送花"}));
  EXPECT_EQ(server_.requests().CountTo(kSend), 0u);
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<server::GoodsLine>{{25, 3}}));
}

}  // namespace
}  // namespace floravin
