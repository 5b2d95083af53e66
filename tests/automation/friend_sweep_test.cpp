#include "automation/friend_sweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "automation/garden_read_ahead.h"
#include "automation/ripening_tracker.h"
#include "automation/side_features.h"
#include "automation/work_cycle.h"
#include "window/main_window_controls.h"
#include "base/random_source.h"
#include "base/timer_scheduler.h"
#include "garden/garden_fetch.h"
#include "garden/garden_test_helpers.h"
#include "garden/garden_view.h"
#include "garden/tracker_rows.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "window/window_state.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr std::string_view kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";
constexpr std::string_view kDigPath = "/cgi-bin/rosary0903_dig_pet";
constexpr std::string_view kStealPath = "/cgi-bin/rosary0904_steal";

FriendEntry Friend(std::int64_t number, std::string nickname, std::int64_t gold,
                   std::int64_t group) {
  return FriendEntry{number, std::move(nickname), gold, 0, group};
}

// Calls back on every change of one control, with its new state, on the changing thread;
// stops listening when it goes.
class Watch {
 public:
  Watch(WindowState& window, std::string control, std::function<void(const ControlState&)> seen)
      : window_(window) {
    id_ = window.Subscribe([&window, control, seen](const std::string& changed) {
      if (changed == control) seen(window.Get(control));
    });
  }
  ~Watch() { window_.Unsubscribe(id_); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  WindowState& window_;
  int id_ = 0;
};

class FriendSweepTest : public test::GameSessionTest {
 protected:
  FriendSweepTest() {
    garden_.Player(kPlayer, "花匠");
    records_.profile.Change([](PlayerProfile& p) {
      p.number = kPlayer;
      p.nickname = "花匠";
    });
    test::TickOnly(window_, {});
    for (std::string_view box : {kShakeTreeBox, kDigTreasureBox, kCollectGiftsBox, kWaterFriendBox,
                                 kSkipNoGoldBox}) {
      window_.SetChecked(box, false);
    }
    session_.work.Start();  // working: no stop asked
    // One garden at a time, so that the requests reach the server in the sweep's order;
    // reading ahead has tests of its own.
    window_.SetText(kReadAheadEdit, "1");
  }

  void Players(const std::vector<FriendEntry>& friends) {
    for (const FriendEntry& entry : friends) {
      garden_.Player(entry.number, entry.nickname, entry.gold);
      garden_.Befriend(kPlayer, entry.number);
    }
  }
  // The friends whose gardens were fetched, in order.
  std::vector<std::string> FetchedFriends() {
    std::vector<std::string> numbers;
    for (const auto& request : server_.requests().To(kFriendGardenPath)) {
      numbers.push_back(request.body.substr(request.body.find("frienduin=") + 10));
    }
    return numbers;
  }

  test::GardenWorld garden_{server_};
};

// Two groups with four friends, the user's own row among them: the bar goes through all six
// rows, the three other friends are fetched, their growing plots tracked and sorted.
TEST_F(FriendSweepTest, WalksEveryRowFetchesTheFriendsAndSortsTheTracker) {
  const std::vector<FriendEntry> friends = {
      Friend(20002, "阿花", 100, 0), Friend(kPlayer, "花匠", 1000, 0),
      Friend(20003, "小(明", 50, 1), Friend(20004, "阿草", 0, 1)};
  Players({friends[0], friends[2], friends[3]});
  records_.friends.Set(FriendList{{{0, "我的好友", 2}, {1, "同 学", 2}}, friends});
  garden_.Sow(20002, 1, 216, garden_.MinutesAgo(10));   // 牵牛花, 590 minutes to go
  garden_.Sow(20003, 2, 216, garden_.MinutesAgo(590));  // 10 minutes to go
  garden_.Sow(20004, 1, 216, garden_.MinutesAgo(300));  // 300 minutes to go
  AppendTrackerRow(session_, TrackerRow{});             // left from the last sweep
  server_.requests().Clear();

  std::mutex mutex;
  std::vector<int> positions;
  std::vector<bool> busyShown;
  {
    const Watch watch(window_, std::string(kOverallProgress), [&](const ControlState& bar) {
      std::lock_guard lock(mutex);
      if (bar.value == 0) return;
      positions.push_back(bar.value);
      EXPECT_EQ(bar.maximum, 6);
      // The busy strip shows, and the pages stay usable.
      busyShown.push_back(window_.Visible(kBusyPanel) && window_.Enabled(kMainTabs) &&
                          window_.Enabled(WindowState::kWindow));
    });
    FriendSweep(session_);
  }

  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(busyShown, std::vector<bool>(6, true));
  EXPECT_EQ(FetchedFriends(), (Texts{"20002", "20003", "20004"}));
  EXPECT_EQ(LogMessages(), Texts{"扫描好友完毕,共扫描: 6 个好友!"});
  EXPECT_FALSE(window_.Visible(kBusyPanel));
  EXPECT_TRUE(window_.Enabled(kMainTabs));

  // Sorted by remaining seconds (the growing time + 180); the name is the text before "(".
  std::vector<TableRow> tracked;
  for (const TableRow& row : window_.Rows(kTrackerList)) {
    tracked.push_back({row.at(0), row.at(1), row.at(2), row.at(3), row.at(4), row.at(7)});
  }
  EXPECT_EQ(tracked, (std::vector<TableRow>{{"2", "小", "20003", "牵牛花", "2", "780"},
                                            {"3", "阿草", "20004", "牵牛花", "1", "18180"},
                                            {"1", "阿花", "20002", "牵牛花", "1", "35580"}}));
  // The friend page shows the garden fetched last.
  EXPECT_EQ(window_.Cell(kFriendGardenList, 0, 9), "18000 秒");
}

TEST_F(FriendSweepTest, NotPlayingFriendsArePassedOverOnlyWhileTheBoxIsTicked) {
  const std::vector<FriendEntry> friends = {Friend(20002, "阿花", 0, 0),
                                            Friend(20003, "阿草", 150, 0)};
  Players(friends);
  records_.friends.Set(FriendList{{{0, "我的好友", 2}}, friends});
  const struct {
    bool ticked;
    Texts fetched;
  } cases[] = {{true, {"20003"}}, {false, {"20002", "20003"}}};
  for (const auto& c : cases) {
    window_.SetChecked(kSkipNoGoldBox, c.ticked);
    server_.requests().Clear();
    FriendSweep(session_);
    EXPECT_EQ(FetchedFriends(), c.fetched) << "ticked: " << c.ticked;
    EXPECT_EQ(LogMessages().back(), "扫描好友完毕,共扫描: 3 个好友!");
  }
}

// The stop pressed while the friend of row 7 (of 20) is being fetched: that friend is still
// done, no further one; the side features, the sort and the summary still come.
TEST_F(FriendSweepTest, AStopEndsTheWalkAfterTheFriendBeingFetched) {
  std::vector<FriendEntry> friends;
  for (std::int64_t n = 0; n < 19; ++n) friends.push_back(Friend(20002 + n, "友" + std::to_string(n), 10, 0));
  Players(friends);
  records_.friends.Set(FriendList{{{0, "我的好友", 19}}, friends});
  window_.SetChecked(kDigTreasureBox, true);
  server_.requests().Clear();

  {
    const Watch watch(window_, std::string(kOverallProgress), [&](const ControlState& bar) {
      if (bar.value == 7) session_.work.Stop();  // 停止工作 pressed
    });
    FriendSweep(session_);
  }

  EXPECT_EQ(FetchedFriends(), (Texts{"20002", "20003", "20004", "20005", "20006", "20007"}));
  EXPECT_EQ(server_.requests().CountTo(kDigPath), 1u);
  EXPECT_EQ(server_.requests().Last()->path, kDigPath) << "the side features come after the walk";
  EXPECT_EQ(LogMessages().back(), "扫描好友完毕,共扫描: 7 个好友!");
  EXPECT_FALSE(window_.Visible(kBusyPanel));
}

// Skipped friends, 10-digit numbers among them: no request for their gardens, one log line
// each, no tracker rows, and they do not count among the friends swept. A friend in the list
// who is skipped does not stop its neighbours (beyond 2^31 too) from being swept.
TEST_F(FriendSweepTest, SkippedFriendsAreNeitherFetchedNorTrackedNorCounted) {
  const std::vector<FriendEntry> friends = {
      Friend(20002, "阿花", 100, 0), Friend(9876543210, "大号(二)", 100, 0),
      Friend(2147483648, "边界", 100, 1), Friend(20003, "阿草", 0, 1)};
  Players(friends);
  records_.friends.Set(FriendList{{{0, "我的好友", 2}, {1, "同 学", 2}}, friends});
  for (const FriendEntry& entry : friends) garden_.Sow(entry.number, 1, 216, garden_.MinutesAgo(10));
  records_.skippedFriends.Set(SkippedFriends{{20002, 9876543210}});
  window_.SetChecked(kSkipNoGoldBox, true);
  server_.requests().Clear();

  FriendSweep(session_);

  EXPECT_EQ(FetchedFriends(), Texts{"2147483648"});
  EXPECT_EQ(LogMessages(), (Texts{"跳过好友 阿花 (20002)", "跳过好友 大号 (9876543210)",
                                  "扫描好友完毕,共扫描: 4 个好友!"}));
  std::vector<std::string> tracked;
  for (const TableRow& row : window_.Rows(kTrackerList)) tracked.push_back(row.at(2));
  EXPECT_EQ(tracked, Texts{"2147483648"});
}

// A friend skipped while the sweep already fetches its garden: the garden is listed and its
// rules run, but none of its plots reaches the tracker.
TEST_F(FriendSweepTest, AGardenOfAFriendSkippedMeanwhileAddsNoTrackerRows) {
  Players({Friend(9876543210, "大号", 100, 0)});
  garden_.Sow(9876543210, 1, 216, garden_.MinutesAgo(10));
  const struct {
    bool skipped;
    std::size_t rows;
  } cases[] = {{true, 0}, {false, 1}};
  for (const auto& c : cases) {
    ClearTrackerRows(session_);
    records_.skippedFriends.Set(c.skipped ? SkippedFriends{{9876543210}} : SkippedFriends{});
    EXPECT_TRUE(FetchGarden(session_, 9876543210, "大号", true)) << c.skipped;
    EXPECT_EQ(window_.Rows(kFriendGardenList).size(), 12u) << c.skipped;
    EXPECT_EQ(TrackerRowsNow(session_).size(), c.rows) << c.skipped;
  }
}

TEST_F(FriendSweepTest, AnEmptyListStillRunsTheSideFeaturesAndTellsNoFriends) {
  window_.SetChecked(kDigTreasureBox, true);
  server_.requests().Clear();
  FriendSweep(session_);
  EXPECT_TRUE(FetchedFriends().empty());
  EXPECT_EQ(server_.requests().CountTo(kDigPath), 1u);
  EXPECT_EQ(LogMessages().back(), "扫描好友完毕,共扫描: 0 个好友!");
  EXPECT_EQ(window_.Get(kOverallProgress).maximum, 1) << "a bar of no steps would show busy";
}

TEST_F(FriendSweepTest, AnEndingProgramEndsTheSweepAfterTheRequestUnderWay) {
  const std::vector<FriendEntry> friends = {Friend(20002, "阿花", 10, 0), Friend(20003, "阿草", 10, 0)};
  Players(friends);
  records_.friends.Set(FriendList{{{0, "我的好友", 2}}, friends});
  window_.SetChecked(kDigTreasureBox, true);
  server_.requests().Clear();
  {
    const Watch watch(window_, std::string(kOverallProgress), [&](const ControlState& bar) {
      if (bar.value == 2) program_.EndProgram(0);
    });
    FriendSweep(session_);
  }
  EXPECT_EQ(FetchedFriends(), Texts{"20002"});
  EXPECT_EQ(server_.requests().CountTo(kDigPath), 0u);
  EXPECT_TRUE(LogMessages().empty());
  EXPECT_FALSE(window_.Visible(kBusyPanel));
  EXPECT_TRUE(window_.Enabled(kMainTabs));
}

class FixedRandom final : public RandomSource {
 public:
  std::int64_t Between(std::int64_t low, std::int64_t) override { return low; }
};

// The tracker has a lane of its own and the HTTP client runs exchanges side by side: a steal
// due while a sweep waits on a slow garden answer goes out on its tick.
TEST_F(FriendSweepTest, ATrackedStealGoesOutOnItsTickWhileASweepWaitsOnTheServer) {
  const std::vector<FriendEntry> friends = {Friend(20002, "阿花", 10, 0)};
  Players(friends);
  garden_.Player(20003, "阿草");
  garden_.Befriend(kPlayer, 20003);
  garden_.Ripe(20003, 4, 216);
  records_.friends.Set(FriendList{{{0, "我的好友", 1}}, friends});
  server_.knobs().Delay(10s, std::string(kFriendGardenPath));
  server_.requests().Clear();

  TimerScheduler timers(clock_);
  FixedRandom random;
  WorkSteps steps;
  steps.friendSweep = FriendSweep;
  steps.trackerTick = TrackerTick;
  WorkCycle cycle(session_, timers, steps, random);
  // However the test ends, the work it started ends before the cycle goes.
  struct Settle {
    TaskLanes& lanes;
    TimerScheduler& timers;
    ~Settle() {
      timers.Stop();
      lanes.WaitIdle();
    }
  } settle{lanes_, timers};
  cycle.InstallTimers();
  session_.work.Stop();  // the fixture's "working", so that the cycle starts work itself
  cycle.StartWork();
  // The sweep emptied the tracker and now waits for the friend's garden.
  ASSERT_TRUE(server_.requests().WaitForCount(1, 5s));
  ASSERT_EQ(server_.requests().Last()->path, kFriendGardenPath);
  TrackerRow row;
  row.friendName = "阿草";
  row.friendNumber = 20003;
  row.plantName = "牵牛花";
  row.plotNo = 4;
  row.secondsLeft = 2;
  AppendTrackerRow(session_, row);

  clock_.Advance(1000ms);
  timers.RunDue();  // the row shows 1: its steal is due
  ASSERT_TRUE(server_.requests().WaitForCount(2, 5s));
  EXPECT_EQ(server_.requests().Last()->path, kStealPath);
  EXPECT_EQ(server_.requests().Last()->body,
            "gprand=0.1897265613079071&benew0908=1&soilno=4&frienduin=20003");
  EXPECT_TRUE(lanes_.Running(Lane::Sweep, kFriendSweepTask)) << "the sweep still waits";

  lanes_.WaitIdle();
  EXPECT_EQ(LogMessages(), (Texts{"偷取好友 阿草 (20003) 第 4 块地的 牵牛花 数量: 2",
                                  "扫描好友完毕,共扫描: 2 个好友!"}));
}

}  // namespace
}  // namespace floravin
