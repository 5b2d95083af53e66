#include "automation/ripening_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garden/garden_test_helpers.h"
#include "garden/garden_view.h"
#include "garden/tracker_rows.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "support/garden_world.h"

namespace floravin {
namespace {

constexpr std::int64_t kFriendNumber = 20002;
constexpr std::string_view kStealPath = "/cgi-bin/rosary0904_steal";

using test::FriendTrackerRow;

class RipeningTrackerTest : public test::GameSessionTest {
 protected:
  RipeningTrackerTest() {
    garden_.Player(kPlayer, "花匠");
    garden_.Player(kFriendNumber, "阿花");
    garden_.Befriend(kPlayer, kFriendNumber);
    server::ClearGoods(server_.world(), kPlayer);
    server_.requests().Clear();
  }

  // Column 剩余时间(秒) of every row, as the list shows it.
  std::vector<std::string> Seconds() const {
    std::vector<std::string> seconds;
    for (const TableRow& row : window_.Rows(kTrackerList)) seconds.push_back(row.at(7));
    return seconds;
  }
  std::vector<std::int64_t> Plots() const {
    std::vector<std::int64_t> plots;
    for (const TrackerRow& row : TrackerRowsNow(session_)) plots.push_back(row.plotNo);
    return plots;
  }
  std::vector<std::string> Steals() {
    std::vector<std::string> bodies;
    for (const auto& request : server_.requests().To(kStealPath)) bodies.push_back(request.body);
    return bodies;
  }

  test::GardenWorld garden_{server_};
};

using Texts = std::vector<std::string>;
const std::string kStealPlot1 = "gprand=0.1897265613079071&benew0908=1&soilno=1&frienduin=20002";

// A plot still growing: the three tries at 1, 0 and -1 are refused, the row shows -2 for a
// tick and goes at -3.
TEST_F(RipeningTrackerTest, TriesTheStealAtOneZeroAndMinusOneThenDropsTheRow) {
  garden_.Sow(kFriendNumber, 1, 216, garden_.MinutesAgo(10));
  AppendTrackerRow(session_, FriendTrackerRow(1, 3));

  const struct {
    Texts shown;
    std::size_t steals;
  } ticks[] = {{{"2"}, 0}, {{"1"}, 1}, {{"0"}, 2}, {{"-1"}, 3}, {{"-2"}, 3}, {{}, 3}};
  for (std::size_t tick = 0; tick < std::size(ticks); ++tick) {
    TrackerTick(session_);
    EXPECT_EQ(Seconds(), ticks[tick].shown) << "tick " << tick + 1;
    EXPECT_EQ(Steals().size(), ticks[tick].steals) << "tick " << tick + 1;
  }
  EXPECT_EQ(Steals(), (Texts{kStealPlot1, kStealPlot1, kStealPlot1}));
  const std::string refused = "偷取好友 阿花 (20002) 第 1 块地,原因: 还没有成熟";
  EXPECT_EQ(LogMessages(), (Texts{refused, refused, refused}));
  EXPECT_TRUE(TrackerRowsNow(session_).empty());

  // An empty tracker: the tick does nothing.
  TrackerTick(session_);
  EXPECT_EQ(Steals().size(), 3u);
}

TEST_F(RipeningTrackerTest, ARowGoesOnceItsStealSucceeded) {
  garden_.Ripe(kFriendNumber, 1, 216);
  server_.knobs().Busy(std::string(kStealPath), 1);  // the first try is turned away
  AppendTrackerRow(session_, FriendTrackerRow(1, 3));

  TrackerTick(session_);
  EXPECT_EQ(Seconds(), Texts{"2"});
  TrackerTick(session_);
  EXPECT_EQ(Seconds(), Texts{"1"});
  TrackerTick(session_);
  EXPECT_EQ(Seconds(), Texts{});
  EXPECT_EQ(LogMessages(), (Texts{"偷取好友 阿花 (20002) 第 1 块地,原因: 系统内部繁忙",
                                  "偷取好友 阿花 (20002) 第 1 块地的 牵牛花 数量: 2"}));
  TrackerTick(session_);
  EXPECT_EQ(Steals().size(), 2u) << "no steal for a row that is gone";
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer), (std::vector<server::GoodsLine>{{216, 2}}));
}

// While the login has lapsed the rows count on, but a row whose try would come keeps its
// seconds, and a try that meets the lapsed login is given back: the three tries are all
// made once the login is back.
TEST_F(RipeningTrackerTest, ALapsedLoginSpendsNoTryAndTheRowsWaitForTheNewLogin) {
  LoginLapse lapse;
  session_.loginLapse = &lapse;
  garden_.Ripe(kFriendNumber, 1, 216);
  AppendTrackerRow(session_, FriendTrackerRow(1, 2));   // its first try comes on the first tick
  AppendTrackerRow(session_, FriendTrackerRow(2, 30));  // far from its tries
  // The first try ends the login before it is answered.
  server_.knobs().Lapse(std::string(kStealPath), 1);

  TrackerTick(session_);
  EXPECT_TRUE(lapse.Lapsed());
  EXPECT_EQ(Steals().size(), 1u);
  EXPECT_EQ(Seconds(), (Texts{"2", "29"})) << "the try that met the lapse is given back";

  for (const char* second : {"28", "27"}) {
    TrackerTick(session_);
    EXPECT_EQ(Seconds(), (Texts{"2", second}));
  }
  EXPECT_EQ(Steals().size(), 1u) << "nothing is sent without a login";

  SignInClient(kPlayer);
  lapse.SignedInAgain();
  TrackerTick(session_);
  EXPECT_EQ(Steals().size(), 2u);
  EXPECT_EQ(Seconds(), Texts{"26"}) << "stolen at 1 with the new login";
  EXPECT_EQ(LogMessages(), (Texts{"偷取好友 阿花 (20002) 第 1 块地,原因: 您还没有登录",
                                  "偷取好友 阿花 (20002) 第 1 块地的 牵牛花 数量: 2"}));
}

TEST_F(RipeningTrackerTest, EveryRowIsCountedDownOnceAndOnlyTheRowsThatAreDoneGo) {
  garden_.Ripe(kFriendNumber, 1, 216);
  AppendTrackerRow(session_, FriendTrackerRow(1, 2));    // stolen on this tick
  AppendTrackerRow(session_, FriendTrackerRow(2, -3));   // expired
  AppendTrackerRow(session_, FriendTrackerRow(3, 500));
  AppendTrackerRow(session_, FriendTrackerRow(4, -4));   // expired
  AppendTrackerRow(session_, FriendTrackerRow(5, 12));

  TrackerTick(session_);
  EXPECT_EQ(Plots(), (std::vector<std::int64_t>{3, 5}));
  EXPECT_EQ(Seconds(), (Texts{"499", "11"}));
  EXPECT_EQ(Steals().size(), 1u);
  // The rows keep the serials they were given.
  EXPECT_EQ(window_.Rows(kTrackerList)[0][0], "3");
  EXPECT_EQ(window_.Rows(kTrackerList)[1][0], "5");
}

TEST_F(RipeningTrackerTest, SortingKeepsTheSelectedRowSelectedAndInView) {
  AppendTrackerRow(session_, FriendTrackerRow(1, 30));
  AppendTrackerRow(session_, FriendTrackerRow(2, 5));
  AppendTrackerRow(session_, FriendTrackerRow(3, -2));
  AppendTrackerRow(session_, FriendTrackerRow(4, 100));
  window_.SetIndex(kTrackerList, 0);  // plot 1, at 30

  SortTrackerRows(session_, kTrackerSecondsColumn, SortKind::kNumber);
  EXPECT_EQ(Seconds(), (Texts{"-2", "5", "30", "100"}));
  EXPECT_EQ(Plots(), (std::vector<std::int64_t>{3, 2, 1, 4}));
  EXPECT_EQ(window_.Index(kTrackerList), 2);
  EXPECT_EQ(window_.Get(kTrackerList).scrollRow, 2);

  SortTrackerRows(session_, kTrackerSecondsColumn, SortKind::kText);
  EXPECT_EQ(Seconds(), (Texts{"-2", "100", "30", "5"}));
  EXPECT_EQ(window_.Index(kTrackerList), 2);
  EXPECT_EQ(window_.Rows(kTrackerList)[2][4], "1");

  // By the friend's number, all equal: the order stays.
  SortTrackerRows(session_, 2, SortKind::kNumber);
  EXPECT_EQ(Seconds(), (Texts{"-2", "100", "30", "5"}));
  // Counted down afterwards, the rows are still known by their ids.
  TrackerTick(session_);
  EXPECT_EQ(Seconds(), (Texts{"99", "29", "4"}));
}

// Sorted as numbers, the seconds compare as the whole numbers the rows hold: two that a
// floating-point reading of their text would take for equal still come in order. The other
// kinds still order the field's text.
TEST_F(RipeningTrackerTest, ANumberColumnSortsByTheRowsNumbersThemselves) {
  AppendTrackerRow(session_, FriendTrackerRow(1, 9007199254740993));
  AppendTrackerRow(session_, FriendTrackerRow(2, 9007199254740992));
  AppendTrackerRow(session_, FriendTrackerRow(3, 95));

  SortTrackerRows(session_, kTrackerSecondsColumn, SortKind::kNumber);
  EXPECT_EQ(Plots(), (std::vector<std::int64_t>{3, 2, 1}));
  SortTrackerRows(session_, kTrackerSecondsColumn, SortKind::kNumber, true, false);
  EXPECT_EQ(Plots(), (std::vector<std::int64_t>{1, 2, 3}));
  SortTrackerRows(session_, kTrackerSecondsColumn, SortKind::kText);
  EXPECT_EQ(Seconds(), (Texts{"9007199254740992", "9007199254740993", "95"}));
  EXPECT_EQ(Plots(), (std::vector<std::int64_t>{2, 1, 3}));
}

}  // namespace
}  // namespace floravin
