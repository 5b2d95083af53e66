// The own garden guarded to the second: own plots in the ripening tracker, harvested on the
// tick of their ripening second, kept through sweeps, replaced by each own-garden read.
#include "garden/own_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "automation/ripening_tracker.h"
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

constexpr std::string_view kGainPath = "/cgi-bin/rosary0904_gain";
constexpr std::int64_t kMorningGlory = 216;  // ripe 600 minutes after sowing

class OwnGuardTest : public test::GameSessionTest {
 protected:
  OwnGuardTest() {
    garden_.Player(kPlayer, "花匠");
    records_.profile.Change([](PlayerProfile& p) {
      p.number = kPlayer;
      p.nickname = "花匠";
    });
    test::TickOnly(window_, {"自身_自动摘取"});
  }

  // Plot 2 ripe in `seconds`, plot 3 in nine hours and more.
  void SowPlots(std::int64_t seconds) {
    garden_.Sow(kPlayer, 2, kMorningGlory, garden_.MinutesAgo(600) + seconds);
    garden_.Sow(kPlayer, 3, kMorningGlory, garden_.MinutesAgo(10));
  }

  // One second on both clocks, then the tracker's tick.
  void Second() {
    clock_.Advance(1s);
    server_.clock().Advance(1s);
    TrackerTick(session_);
  }

  // The plots and seconds of the own rows, in order.
  std::vector<std::pair<std::int64_t, std::int64_t>> OwnRows() {
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    for (const TrackerRow& row : TrackerRowsNow(session_)) {
      if (row.own) rows.emplace_back(row.plotNo, row.secondsLeft);
    }
    return rows;
  }

  test::GardenWorld garden_{server_};
};

// Plot 2 ripens 5 s after the own garden was read. Guarded, its harvest reaches the server
// on the tick of that very second (a refused harvest again on the next one); unguarded, the tracker
// leaves it alone and the next refresh of the own garden harvests it.
TEST_F(OwnGuardTest, AnOwnPlotIsHarvestedOnItsRipeningTickOnlyWhileGuarded) {
  const struct {
    const char* what;
    bool guard;
    int refusals;             // harvests the server refuses as busy
    std::vector<int> tries;   // the ticks whose second a harvest arrived in
  } cases[] = {{"guarded", true, 0, {5}},
               {"guarded, first try refused", true, 1, {5, 6}},
               {"unguarded", false, 0, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    window_.SetChecked(kOwnGuardBox, c.guard);
    SowPlots(5);
    ASSERT_TRUE(FetchOwnGarden(session_));
    if (c.guard) {
      EXPECT_EQ(OwnRows(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 6}, {3, 35401}}));
      const TableRow shown = window_.Rows(kTrackerList).at(0);
      EXPECT_EQ(shown.at(1), "自己");
      EXPECT_EQ(shown.at(2), std::to_string(kPlayer));
    } else {
      EXPECT_TRUE(OwnRows().empty());
    }
    server_.requests().Clear();
    if (c.refusals > 0) server_.knobs().Busy(std::string(kGainPath), c.refusals);

    std::vector<int> tries;
    for (int tick = 1; tick <= 10; ++tick) {
      const std::size_t before = server_.requests().CountTo(kGainPath);
      Second();
      if (server_.requests().CountTo(kGainPath) > before) tries.push_back(tick);
    }
    EXPECT_EQ(tries, c.tries);
    if (c.guard) {
      EXPECT_EQ(server_.requests().LastTo(kGainPath)->body, "gprand=0.1897265613079071&benew0908=2&soilno=2");
      EXPECT_EQ(garden_.Plot(kPlayer, 2).plant, 0) << "harvested and hoed";
      // Read afresh after the harvest: plot 3 is all that grows now.
      EXPECT_EQ(OwnRows().size(), 1u);
      EXPECT_EQ(OwnRows().at(0).first, 3);
    } else {
      EXPECT_EQ(server_.requests().CountTo(kGainPath), 0u);
      ASSERT_TRUE(FetchOwnGarden(session_));  // the refresh
      EXPECT_EQ(server_.requests().CountTo(kGainPath), 1u);
      EXPECT_TRUE(OwnRows().empty());
    }
  }
}

// A sweep's emptying of the tracker takes the friends' rows only; each own-garden read
// replaces the own rows, and once the guard is off a read takes them away.
TEST_F(OwnGuardTest, OwnRowsOutliveSweepsAndFollowEachOwnRead) {
  window_.SetChecked(kOwnGuardBox, true);
  SowPlots(100);
  ASSERT_TRUE(FetchOwnGarden(session_));
  AppendTrackerRow(session_, test::FriendTrackerRow(1, 50));
  ClearTrackerRows(session_);
  EXPECT_EQ(OwnRows(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 101}, {3, 35401}}));

  server_.clock().Advance(30s);
  ASSERT_TRUE(FetchOwnGarden(session_));
  EXPECT_EQ(OwnRows(), (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 71}, {3, 35371}}));

  window_.SetChecked(kOwnGuardBox, false);
  ASSERT_TRUE(FetchOwnGarden(session_));
  EXPECT_TRUE(TrackerRowsNow(session_).empty());
}

}  // namespace
}  // namespace floravin
