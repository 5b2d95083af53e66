/*
 * Runs LoadProfile against the fixture's game server and checks what a load leaves in the records,
 * the window, the log and the server's world. Goods, account figures and window settings have to
 * be in place before the call, since the load works from them. A good answer fills the warehouse
 * and seed lists and the labels, and may send roses to a friend; a failed one empties the lists or
 * ends the program but leaves the labels alone. The closing tests call the reading, merging and
 * showing steps directly, without a server.
 */
#include "gamedata/player_profile.h"

#include <gtest/gtest.h>

#include "gamedata/profile_records.h"
#include "log/diagnostic_trace.h"
#include "net/cookie_jar.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "window/window_state.h"

namespace floravin {
namespace {

// The failure tests make the server spoil its answer on the first path; the second is where sent
// roses show up among the recorded requests.
constexpr const char* kProfilePath = "/cgi-bin/rosary0909_get_init_first_self";
constexpr const char* kSendPath = "/cgi-bin/rosary0903_send";

// Starts each test with no goods and with automatic sending switched off, so the lists hold just
// what the test put in and no roses leave the warehouse unless the test ticks the box.
class LoadProfileTest : public test::GameSessionTest {
 protected:
  LoadProfileTest() {
    server::ClearGoods(server_.world(), kPlayer);
    window_.SetChecked("辅助_自动送花", false);
  }

  // Changes the player's account in the world.
  template <typename Fn>
  void EditAccount(Fn&& edit) {
    // The edited account takes effect through UpdateAccount. A failed ASSERT leaves only this
    // helper, so the calling test would carry on with the account unedited.
    auto account = server_.world().FindAccount(kPlayer);
    ASSERT_TRUE(account);
    edit(*account);
    ASSERT_TRUE(server_.world().UpdateAccount(*account));
  }
};

TEST_F(LoadProfileTest, FillsWarehouseAndSeedPackageFromTheCatalogue) {
  server::SetWarehouseCount(server_.world(), kPlayer, 21, 12);
  // A failed lookup returns its key, so name and prices all read 9999 and the total becomes 3 ×
  // 9999 = 29997. For the known rose it is 12 × 100 = 1200.
  server::SetWarehouseCount(server_.world(), kPlayer, 9999, 3);  // not in the catalogue
  server::SetSeedCount(server_.world(), kPlayer, 116, 3);
  // The server counts seeds by seed number while the list shows the plant number, so 139 appears
  // as 700. The record keeps both.
  server::SetSeedCount(server_.world(), kPlayer, 139, 1);

  LoadProfile(session_);

  EXPECT_EQ(window_.Rows(kWarehouseList),
            (std::vector<TableRow>{{"21", "红玫瑰", "12", "0", "100", "1200"},
                                   {"9999", "9999", "3", "9999", "9999", "29997"}}));
  EXPECT_EQ(window_.Rows(kSeedPackageList),
            (std::vector<TableRow>{{"216", "牵牛花", "3"}, {"700", "千屈菜", "1"}}));
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"正在初始化: 个人信息"});

  // The lists are views of the records.
  EXPECT_EQ(records_.warehouse.Get(),
            (std::vector<WarehouseGoods>{{21, "红玫瑰", 12, 0, 100, 1200},
                                         {9999, "9999", 3, 9999, 9999, 29997}}));
  EXPECT_EQ(records_.seedPackage.Get(),
            (std::vector<PackageSeeds>{{116, 216, "牵牛花", 3}, {139, 700, "千屈菜", 1}}));
}

TEST_F(LoadProfileTest, EveryLoadStartsFromEmptyLists) {
  server::SetWarehouseCount(server_.world(), kPlayer, 21, 12);
  LoadProfile(session_);
  // Taking the roses away between the loads exposes a load that only appends: row 21 would still
  // be listed after the second one.
  server::ClearGoods(server_.world(), kPlayer);
  server::SetSeedCount(server_.world(), kPlayer, 117, 4);
  LoadProfile(session_);
  EXPECT_EQ(window_.RowCount(kWarehouseList), 0);
  EXPECT_EQ(window_.Rows(kSeedPackageList), (std::vector<TableRow>{{"217", "蒲公英", "4"}}));
}

TEST_F(LoadProfileTest, WritesTheLabels) {
  // Experience 150 has passed 100 but not 300, which gives level 1 and 150 / 300 = 50 %. Charm 2
  // is still short of the first figure, 3, so its level is 0 and its percentage 67. The quotation
  // marks inside the nickname are there to show that the label drops them.
  EditAccount([](server::Account& a) {
    a.nickname = "\"小\"花";
    a.paylevelname = "初级花匠";
    a.rosemoney = 4321;
    a.experice = 150;
    a.charmtotal = 2;
    a.isGamevip = 3;
  });
  LoadProfile(session_);

  EXPECT_EQ(window_.Text(kPlayerNumberLabel), "10001");
  EXPECT_EQ(window_.Text(kNicknameLabel), "小花");
  EXPECT_EQ(window_.Text(kTitleLabel), "\"初级花匠\"");  // shown as sent
  EXPECT_EQ(window_.Text(kBlueDiamondLabel), "3");
  EXPECT_EQ(window_.Text(kGoldLabel), "4321");
  EXPECT_EQ(window_.Text(kExperienceLabel), "150");
  EXPECT_EQ(window_.Text(kExperienceLevelLabel), "1");
  EXPECT_EQ(window_.Text(kNextExperienceLabel), "300");
  EXPECT_EQ(window_.Text(kExperiencePercentLabel), "50 %");
  EXPECT_EQ(window_.Text(kCharmLabel), "2");
  EXPECT_EQ(window_.Text(kCharmLevelLabel), "0");
  EXPECT_EQ(window_.Text(kNextCharmLabel), "3");
  EXPECT_EQ(window_.Text(kCharmPercentLabel), "67 %");
}

TEST_F(LoadProfileTest, NextLevelFiguresAndPercentages) {
  struct Case {
    std::int64_t experience;
    std::int64_t charm;
    const char* nextExperience;
    const char* experiencePercent;
    const char* nextCharm;
    const char* charmPercent;
  };
  // The cases share one session and must stay in this order. The last one finds no next figure and
  // divides by those kept from the case before: 750000 / 800 is 93750 %, and 1500001 / 3 would be
  // about 50000033 %, but single-precision values of that size lie 4 apart.
  const Case cases[] = {
      {99, 1, "100", "99 %", "3", "33 %"},
      {100, 3, "300", "33 %", "11", "27 %"},
      {300, 2, "800", "38 %", "3", "67 %"},
      // Past the last figure the next-level labels keep what they showed.
      {750000, 1500001, "800", "93750 %", "3", "50000036 %"},  // single precision
  };
  for (const auto& c : cases) {
    EditAccount([&](server::Account& a) {
      a.experice = c.experience;
      a.charmtotal = c.charm;
    });
    LoadProfile(session_);
    SCOPED_TRACE(c.experience);
    EXPECT_EQ(window_.Text(kNextExperienceLabel), c.nextExperience);
    EXPECT_EQ(window_.Text(kExperiencePercentLabel), c.experiencePercent);
    EXPECT_EQ(window_.Text(kNextCharmLabel), c.nextCharm);
    EXPECT_EQ(window_.Text(kCharmPercentLabel), c.charmPercent);
  }
}

TEST_F(LoadProfileTest, APlayerPastTheLastLevelFromTheStartSeesNoBrokenPercentage) {
  // Here no earlier load has left a next figure to keep, so the labels show 0 and the top-level
  // text. The levels equal the table sizes, 30 and 59.
  EditAccount([](server::Account& a) {
    a.experice = 800000;
    a.charmtotal = 2000000;
  });
  LoadProfile(session_);
  EXPECT_EQ(window_.Text(kNextExperienceLabel), "0");
  EXPECT_EQ(window_.Text(kExperiencePercentLabel), "满级");
  EXPECT_EQ(window_.Text(kNextCharmLabel), "0");
  EXPECT_EQ(window_.Text(kCharmPercentLabel), "满级");
  EXPECT_EQ(window_.Text(kExperienceLevelLabel), "30");
  EXPECT_EQ(window_.Text(kCharmLevelLabel), "59");
}

TEST_F(LoadProfileTest, SendsTheBasicRosesOfTheWarehouseWhileTheBoxIsTicked) {
  server_.SignIn(20002, "pw", "好友");
  // The friend starts with nothing, so the warehouse check at the end counts only the roses sent
  // here.
  server::ClearGoods(server_.world(), 20002);
  // Plants 20 and 37 lie just outside the basic roses, 21 and 36 at their two ends.
  for (const std::int64_t plant : {20, 21, 36, 37}) {
    server::SetWarehouseCount(server_.world(), kPlayer, plant, 2);
  }
  window_.SetText("辅助_送花目标", "20002");

  // The unticked pass has to come first: the ticked one gives away the whole stock of 21 and 36,
  // and a load after it would no longer find four kinds to list.
  for (const bool ticked : {false, true}) {
    SCOPED_TRACE(ticked);
    window_.SetChecked("辅助_自动送花", ticked);
    // Requests and log are cleared so that a pass is judged on its own; the log check after the
    // loop therefore sees the ticked pass alone.
    server_.requests().Clear();
    log_.Replace({});
    LoadProfile(session_);

    std::vector<std::string> sent;
    for (const auto& request : server_.requests().To(kSendPath)) sent.push_back(request.body);
    // The bodies are compared whole, so the order of the parameters counts too. The send count is
    // the full stock of that rose.
    const std::vector<std::string> expected =
        ticked ? std::vector<std::string>{
                     "gprand=0.1897265613079071&position=0&benew0908=1&sendcount=2&rosetype=21&"
                     "frienduin=20002",
                     "gprand=0.1897265613079071&position=0&benew0908=1&sendcount=2&rosetype=36&"
                     "frienduin=20002"}
               : std::vector<std::string>{};
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(window_.RowCount(kWarehouseList), 4) << "rows listed as they were before sending";
  }
  // The sending lines come before the profile line, because a load reports success only when its
  // work is done.
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"赠送 红玫瑰 给 20002 2 朵!", "赠送 免费玫瑰 给 20002 2 朵!",
                                      "正在初始化: 个人信息"}));
  EXPECT_EQ(server::WarehouseOf(server_.world(), 20002),
            (std::vector<server::GoodsLine>{{21, 2}, {36, 2}}));
}

// The default settings tick the box and leave the target empty: that is no failure, and a
// run says once that it sends nothing, whatever the number of rose kinds and loads.
TEST_F(LoadProfileTest, TheEmptyDefaultTargetSendsNothingAndSaysSoOnceARun) {
  // Two kinds of rose and two loads give four chances to repeat the notice, yet the log may hold
  // it once.
  server::SetWarehouseCount(server_.world(), kPlayer, 25, 3);
  server::SetWarehouseCount(server_.world(), kPlayer, 21, 2);
  window_.SetChecked("辅助_自动送花", true);
  ASSERT_EQ(window_.Text("辅助_送花目标"), "");
  LoadProfile(session_);
  LoadProfile(session_);
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"自动送花: 未填写目标号码, 本次运行不送花",
                                      "正在初始化: 个人信息", "正在初始化: 个人信息"}));
  EXPECT_EQ(server_.requests().CountTo(kSendPath), 0u);
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<server::GoodsLine>{{21, 2}, {25, 3}}));
}

TEST_F(LoadProfileTest, ABusyServerLeavesTheListsEmptyAndTheLabelsAsTheyWere) {
  // These rows play the part of an earlier load. They must vanish even though the load fails,
  // while the gold label keeps its text.
  window_.AppendRow(kWarehouseList, {"21", "红玫瑰", "1", "0", "100", "100"});
  window_.AppendRow(kSeedPackageList, {"216", "牵牛花", "3"});
  window_.SetText(kGoldLabel, "77");
  server_.knobs().Busy(kProfilePath, 1);

  LoadProfile(session_);

  EXPECT_EQ(window_.RowCount(kWarehouseList), 0);
  EXPECT_EQ(window_.RowCount(kSeedPackageList), 0);
  EXPECT_EQ(window_.Text(kGoldLabel), "77");
  EXPECT_EQ(LogMessages(), std::vector<std::string>{"正在初始化: 个人信息,失败: 系统内部繁忙!"});
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_TRUE(program_.calls.empty());
}

TEST_F(LoadProfileTest, ALapsedLoginIsTracedToldAndEndsTheProgram) {
  const auto traceFile = folder_.Path() / "trace.log";
  ASSERT_TRUE(ProgramTrace().Enable(traceFile));
  window_.SetText(kGoldLabel, "77");
  // Without cookies the server treats the player as not logged in. Unlike a busy answer, this is
  // not logged as a failed load but shown in a message box, after which the program ends.
  ClearCookies();

  LoadProfile(session_);
  // Tracing is switched off before the file is read back, and so that later tests do not write to
  // it.
  ProgramTrace().Disable();

  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].kind, ScriptedDialogs::Kind::Message);
  EXPECT_EQ(dialogs_.Shown()[0].text, "警告: 登陆失败,请您从新登陆!");
  EXPECT_EQ(dialogs_.Shown()[0].title, "");
  // The tray icon goes first, since an icon left behind by an ended process can linger in the
  // tray. The test's program object records the calls without ending anything, so the checks can
  // go on.
  EXPECT_EQ(program_.calls, (std::vector<std::string>{"RemoveTrayIcon", "EndProgram"}));
  EXPECT_NE(program_.exitCodes.at(0), 0);
  EXPECT_EQ(window_.Text(kGoldLabel), "77");
  EXPECT_TRUE(LogMessages().empty());
  EXPECT_NE(testing::ReadFileBytes(traceFile).find("您还没有登录"), std::string::npos);
}

TEST_F(LoadProfileTest, ADeadServerOrBrokenAnswerIsLoggedAndChangesNoLabel) {
  window_.SetText(kGoldLabel, "77");
  window_.SetText(kPlayerNumberLabel, "10001");
  // The first load gets the unreadable answer, the second one finds no server at all. The two
  // failures must be told apart in the log, and neither ends the program.
  server_.knobs().Garbage(kProfilePath, 1);
  LoadProfile(session_);
  session_.addresses = ServiceAddresses::AllAt("http://127.0.0.1:1");
  LoadProfile(session_);

  EXPECT_EQ(window_.Text(kGoldLabel), "77");
  EXPECT_EQ(window_.Text(kPlayerNumberLabel), "10001");
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{"正在初始化: 个人信息,失败: 服务器的应答无法读取!",
                                      "正在初始化: 个人信息,失败: 服务器没有应答!"}));
  EXPECT_TRUE(program_.calls.empty());
}

TEST(ProfileRecords, AFigureTheAnswerLacksKeepsItsValueAndItsLabel) {
  // Starts with nothing known. Experience 150 yields 300 as the next figure, whereas charm 1500001
  // is the last figure of its table, so no next one exists and the percentage is marked as top
  // level.
  PlayerProfile known;
  MergeProfile(known, ReadProfileAnswer(ParseResponse(
                          R"({"uin":10001,"usernic":"小花","experice":150,"rosemoney":7,)"
                          R"("charmtotal":1500001})"))
                          .figures);
  EXPECT_EQ(known.nextExperience, 300);
  EXPECT_FALSE(known.nextCharm.has_value()) << "past the last charm figure from the start";
  EXPECT_EQ(known.charmPercent, (LevelPercent{true, 0}));

  // The next answer holds gold and a fraction of experience only.
  const ProfileAnswer next =
      ReadProfileAnswer(ParseResponse(R"({"rosemoney":"12","experice":299.9})"));
  // A figure missing from the answer stays empty and leaves the known value alone when merged. A
  // quoted number is present but counts as 0, so it does replace the gold of 7. A fraction is cut
  // off, not rounded: 299.9 becomes 299.
  EXPECT_FALSE(next.figures.number.has_value());
  EXPECT_EQ(next.figures.gold, 0) << "a quoted text has no number";
  EXPECT_EQ(next.figures.experience, 299);
  MergeProfile(known, next.figures);
  EXPECT_EQ(known.number, 10001);
  EXPECT_EQ(known.nickname, "小花");
  EXPECT_EQ(known.gold, 0);
  // 299 of 300 is 99.67, which rounds to 100 although the level is not reached; the flag, not the
  // number, marks the top level.
  EXPECT_EQ(known.experiencePercent, (LevelPercent{false, 100}));

  WindowState window;
  window.SetText(kTitleLabel, "初级花匠");
  window.SetText(kBlueDiamondLabel, "Lv.0");
  ShowProfile(window, known);
  EXPECT_EQ(window.Text(kPlayerNumberLabel), "10001");
  EXPECT_EQ(window.Text(kNicknameLabel), "小花");
  EXPECT_EQ(window.Text(kGoldLabel), "0");
  EXPECT_EQ(window.Text(kExperienceLabel), "299");
  EXPECT_EQ(window.Text(kNextExperienceLabel), "300");
  EXPECT_EQ(window.Text(kExperiencePercentLabel), "100 %");
  EXPECT_EQ(window.Text(kCharmPercentLabel), "满级");
  // A value that was never known is skipped, not written as an empty text, so this label does not
  // even come into being.
  EXPECT_FALSE(window.Has(kNextCharmLabel));
  EXPECT_EQ(window.Text(kTitleLabel), "初级花匠") << "never answered: the label keeps its text";
  EXPECT_EQ(window.Text(kBlueDiamondLabel), "Lv.0");
}

TEST(IsBasicRose, HoldsForThePlants21To36) {
  for (const char* yes : {"21", "25", "36"}) EXPECT_TRUE(IsBasicRose(yes)) << yes;
  // 216 begins with 21 and still fails, so the number counts as a whole. Text that is empty or not
  // a number is simply no rose.
  for (const char* no : {"20", "37", "216", "", "abc", "-21"}) EXPECT_FALSE(IsBasicRose(no)) << no;
  EXPECT_TRUE(IsBasicRose(std::int64_t{21}));
  EXPECT_FALSE(IsBasicRose(std::int64_t{37}));
}

}  // namespace
}  // namespace floravin
