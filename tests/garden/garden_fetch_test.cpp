/*
 * Fetches whole gardens from a local game server and checks what each fetch leaves in the window
 * lists, the records, the tracker, the log and the server's request record. A test first arranges
 * plots through garden_, then ticks the boxes it needs, then calls FetchOwnGarden or FetchGarden.
 * The ticked boxes decide which follow-up actions run on the listed plots, so the fixture starts
 * with the garden boxes cleared. A failed fetch must empty the list and log one reason.
 */
#include "garden/garden_fetch.h"

#include <gtest/gtest.h>

#include "garden/garden_test_helpers.h"
#include "garden/garden_view.h"
#include "garden/tracker_rows.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "support/garden_world.h"

namespace floravin {
namespace {

using test::GameCalls;
using test::TickOnly;

// The ordinary friend, whom the fixture registers and befriends before each test.
constexpr std::int64_t kFriendNumber = 20002;
constexpr std::int64_t kBigNumber = 4123456789;  // above 2^31 and 2^32

// Both players and their friendship exist before each test, and the player owns no goods. The
// profile carries the player's number, so a fetch for that number can be recognised as the own
// garden.
class FetchGardenTest : public test::GameSessionTest {
 protected:
  FetchGardenTest() {
    garden_.Player(kPlayer, "花匠");
    garden_.Player(kFriendNumber, "阿花");
    garden_.Befriend(kPlayer, kFriendNumber);
    server::ClearGoods(server_.world(), kPlayer);
    records_.profile.Change([](PlayerProfile& p) {
      p.number = kPlayer;
      p.nickname = "花匠";
    });
    test::OfferSowingPlants(window_);
    TickOnly(window_, {});
    // Comes last, so that the exact call lists in the tests hold nothing from the setup.
    server_.requests().Clear();
  }

  // Bound to the base class's server_, which is constructed before this member and outlives it.
  test::GardenWorld garden_{server_};
};

// Fits land plots; an empty water plot shows 水地 in its third cell instead. The three -1 cells are
// where a ripe plot shows its crop, stolen and remaining counts.
const TableRow kEmptyRow(int plotNo) {
  return {std::to_string(plotNo), "空地", "空地", "否", "否", "否", "-1", "-1", "-1", "尚未种植"};
}

// No box is ticked, so the weeds on plot 2 are listed but not pulled and one request is all the
// server sees. Plot 2 was sown 100 minutes ago, and (600 - 100) * 60 gives its 30000 seconds.
TEST_F(FetchGardenTest, ListsTheOwnGarden) {
  garden_.Ripe(kPlayer, 1, 216);
  garden_.Sow(kPlayer, 2, 216, garden_.MinutesAgo(100));
  garden_.SetNeed(kPlayer, 2, server::Need::kWeeds);
  ASSERT_TRUE(FetchOwnGarden(session_));

  const std::vector<TableRow> rows = window_.Rows(kOwnGardenList);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0], (TableRow{"1", "牵牛花", "成熟", "否", "否", "否", "20", "0", "20", "可以摘取"}));
  EXPECT_EQ(rows[1], (TableRow{"2", "牵牛花", "小芽", "否", "否", "是", "-1", "-1", "-1", "30000 秒"}));
  EXPECT_EQ(rows[2], kEmptyRow(3));
  EXPECT_EQ(rows[11], (TableRow{"12", "空地", "水地", "否", "否", "否", "-1", "-1", "-1", "尚未种植"}));
  // The records must hold the same twelve plots as the list. Index 1 is plot 2, since plots are
  // numbered from 1.
  EXPECT_EQ(records_.ownGarden.Get().size(), 12u);
  EXPECT_EQ(records_.ownGarden.Get()[1].secondsLeft, 30000);
  EXPECT_EQ(GameCalls(server_.requests()),
            std::vector<std::string>{"rosary0908_get_plant_info_self gprand=0.1897265613079071"});
  EXPECT_TRUE(LogMessages().empty());
}

// The four plots are ripe, growing, withered and stolen out. Just the growing one has a ripening
// moment to wait for, so plot 2 alone enters the tracker, with 30000 + 180 = 30180 seconds.
TEST_F(FetchGardenTest, ASweepNotesAFriendsGrowingPlotsInTheTracker) {
  garden_.Ripe(kFriendNumber, 1, 216);
  garden_.Sow(kFriendNumber, 2, 216, garden_.MinutesAgo(100));
  garden_.Withered(kFriendNumber, 3, 216);
  garden_.StolenOut(kFriendNumber, 4, 216);
  ASSERT_TRUE(FetchGarden(session_, kFriendNumber, "阿花", true));

  EXPECT_EQ(window_.Rows(kTrackerList),
            (std::vector<TableRow>{{"1", "阿花", "20002", "牵牛花", "2", "2024-05-0106:20:00",
                                    "2024-05-01 16:20:00", "30180"}}));
  EXPECT_EQ(window_.Rows(kFriendGardenList)[3],
            (TableRow{"4", "牵牛花", "成熟", "否", "否", "否", "20", "10", "10", "已被偷完"}));
  EXPECT_EQ(GameCalls(server_.requests()),
            std::vector<std::string>{"rosary0908_get_plant_info_friend "
                                     "gprand=0.1897265613079071&selforfriend=1&benew0908=1&"
                                     "frienduin=20002"});

  // The next sweep's rows follow on.
  ASSERT_TRUE(FetchGarden(session_, kFriendNumber, "阿花", true));
  // The same plot swept twice gives two rows, not one updated row. Friend and plot number are then
  // equal, so the serial and the id are what tell the rows apart.
  const auto rows = TrackerRowsNow(session_);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].serial, 2);
  EXPECT_NE(rows[0].id, rows[1].id);
}

// The friend page names the friend whose garden it lists, whether the garden came or not;
// the own garden leaves that line alone.
TEST_F(FetchGardenTest, TheFriendPageNamesWhoseGardenItShows) {
  ASSERT_TRUE(FetchGarden(session_, kFriendNumber, "阿花"));
  EXPECT_EQ(window_.Text(kFriendGardenOwnerLabel), "阿花 (20002) 的花园");
  ASSERT_TRUE(FetchOwnGarden(session_));
  EXPECT_EQ(window_.Text(kFriendGardenOwnerLabel), "阿花 (20002) 的花园");
  // The fault lasts for one call. The label must already name the new friend although that call
  // brings no garden.
  server_.knobs().Busy("/cgi-bin/rosary0908_get_plant_info_friend", 1);
  EXPECT_FALSE(FetchGarden(session_, kBigNumber, "大号"));
  EXPECT_EQ(window_.Text(kFriendGardenOwnerLabel), "大号 (4123456789) 的花园");
}

// A friend's growing plot is fetched outside a sweep, then the own one inside a sweep, and neither
// may reach the tracker. The second call passes the player's own number to FetchGarden, which must
// switch to the own list and the own-garden request.
TEST_F(FetchGardenTest, NoTrackerRowsOutsideASweepOrForTheOwnGarden) {
  garden_.Sow(kFriendNumber, 2, 216, garden_.MinutesAgo(100));
  garden_.Sow(kPlayer, 2, 216, garden_.MinutesAgo(100));
  ASSERT_TRUE(FetchGarden(session_, kFriendNumber, "阿花"));
  ASSERT_TRUE(FetchGarden(session_, kPlayer, "花匠", true));
  EXPECT_TRUE(TrackerRowsNow(session_).empty());
  EXPECT_EQ(window_.RowCount(kOwnGardenList), 12);
  EXPECT_EQ(GameCalls(server_.requests()).back(),
            "rosary0908_get_plant_info_self gprand=0.1897265613079071");
}

// Plot 1 is harvested and then hoed, plot 2 is withered and just hoed, and plot 4 loses its pests,
// in plot order. The sowing box is off, so the five seeds stay unused and both hoed plots remain
// empty.
TEST_F(FetchGardenTest, TheRulesRunOnTheListedGarden) {
  garden_.Ripe(kPlayer, 1, 216);
  garden_.Withered(kPlayer, 2, 216);
  garden_.Sow(kPlayer, 4, 216, garden_.MinutesAgo(30));
  garden_.SetNeed(kPlayer, 4, server::Need::kPests);
  garden_.SetSeeds(kPlayer, 116, 5);
  TickOnly(window_, {"自身_自动摘取", "自身_自动杀虫"});
  ASSERT_TRUE(FetchOwnGarden(session_));
  EXPECT_EQ(LogMessages(),
            (std::vector<std::string>{
                "摘取自己,第 1 块地的 牵牛花 数量: 20 魅力: +1 经验: +25 总数量: 20",
                "为自己,第 1 块地松土,增加经验: 1", "为自己,第 2 块地松土,增加经验: 1",
                "帮好友 花匠 (10001) 第 4 块地, 杀虫子 增加: 2 经验!"}));
  // The list shows what the rules' actions made of the plots: harvested and hoed, empty now.
  EXPECT_EQ(window_.Cell(kOwnGardenList, 0, 9), "尚未种植");
  EXPECT_EQ(window_.Cell(kOwnGardenList, 1, 9), "尚未种植");
}

// 4123456789 is larger than 2147483647, the largest signed 32-bit value, so narrowing the number
// to such a type would change it. The log, both request bodies and the tracker cell each have to
// show it whole.
TEST_F(FetchGardenTest, AnAccountNumberAbove2To31StaysWhole) {
  garden_.Player(kBigNumber, "大号");
  garden_.Befriend(kPlayer, kBigNumber);
  garden_.Ripe(kBigNumber, 1, 216);
  garden_.Sow(kBigNumber, 2, 216, garden_.MinutesAgo(100));
  TickOnly(window_, {"好友_自动摘取"});
  ASSERT_TRUE(FetchGarden(session_, kBigNumber, "大号", true));
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"偷取好友 大号 (4123456789) 第 1 块地的 牵牛花 数量: 2"});
  EXPECT_EQ(GameCalls(server_.requests()),
            (std::vector<std::string>{
                "rosary0908_get_plant_info_friend "
                "gprand=0.1897265613079071&selforfriend=1&benew0908=1&frienduin=4123456789",
                "rosary0904_steal "
                "gprand=0.1897265613079071&benew0908=1&soilno=1&frienduin=4123456789"}));
  EXPECT_EQ(window_.Cell(kTrackerList, 0, 2), "4123456789");
}

TEST_F(FetchGardenTest, AnAnswerThatIsNoGardenEmptiesTheListRunsNoRuleAndSaysWhy) {
  garden_.Ripe(kFriendNumber, 1, 216);
  TickOnly(window_, {"好友_自动摘取"});
  // This successful fetch fills the list and the record first; otherwise finding them empty later
  // would prove nothing. Its log lines and requests are then dropped, so the checks below cover
  // the failures alone.
  ASSERT_TRUE(FetchGarden(session_, kFriendNumber, "阿花"));
  log_.Replace({});
  server_.requests().Clear();

  server_.knobs().Garbage("/cgi-bin/rosary0908_get_plant_info_friend", 1);
  EXPECT_FALSE(FetchGarden(session_, kFriendNumber, "阿花", true));
  EXPECT_EQ(window_.RowCount(kFriendGardenList), 0);
  EXPECT_TRUE(records_.friendGarden.Get().empty());
  EXPECT_EQ(server_.requests().Count(), 1u) << "no rule ran";
  // An HTTP error page is no garden either.
  server_.knobs().Set(server::KnobFault::kServerError,
                      "/cgi-bin/rosary0908_get_plant_info_friend", 1);
  EXPECT_FALSE(FetchGarden(session_, kFriendNumber, "阿花", true));
  EXPECT_EQ(window_.RowCount(kFriendGardenList), 0);

  // This player exists but is no friend, so the server's own refusal text becomes the logged
  // reason.
  garden_.Player(30003, "路人");
  EXPECT_FALSE(FetchGarden(session_, 30003, "路人"));

  // Nothing answers at this address. The session keeps it from here on, so this step has to follow
  // those that need the server.
  session_.addresses = ServiceAddresses::AllAt("http://127.0.0.1:1");
  EXPECT_FALSE(FetchOwnGarden(session_));
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                               "读取好友 阿花 (20002) 的花园失败: 服务器的应答无法读取!",
                               "读取好友 阿花 (20002) 的花园失败: 服务器的应答无法读取!",
                               "读取好友 路人 (30003) 的花园失败: 对方不是您的好友",
                               "读取自己的花园失败: 服务器没有应答!"}));
  // Two of the failed fetches were sweeps, and neither may leave a tracker row behind.
  EXPECT_TRUE(TrackerRowsNow(session_).empty());
}

}  // namespace
}  // namespace floravin
