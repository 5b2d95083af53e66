/*
 * Checks which game calls the garden rules send for given plots, owner and ticked boxes. Each case
 * builds plot values by hand, ticks boxes in the test window, runs the plot rules and then the
 * care rules over the same plots, and compares the requests the test server recorded. Session,
 * window, log and server are shared by both passes, so a box cleared from a log listener or a
 * program already ending shows up as missing calls.
 */
#include "garden/plot_rules.h"

#include <gtest/gtest.h>

#include "garden/garden_test_helpers.h"
#include "support/game_session.h"

namespace floravin {
namespace {

using test::GameCalls;
using test::TickOnly;

// The calls expected for kFriend carry frienduin=20002; those for kOwn carry no frienduin at all.
const GardenOwner kOwn{10001, "花匠", true};
const GardenOwner kFriend{20002, "阿花", false};

PlotState Ripe(std::int64_t plotNo) {
  PlotState plot;
  plot.plotNo = plotNo;
  plot.plantType = 216;
  plot.plantName = "牵牛花";
  plot.stage = PlotStage::kRipe;
  plot.status = PlotStatus::kRipe;
  plot.crop = 20;
  return plot;
}

// The water flag sets both the stage and the water field, so the two agree; number and name are
// the same for land and water.
PlotState Empty(std::int64_t plotNo, bool water = false) {
  PlotState plot;
  plot.plotNo = plotNo;
  plot.plantType = 51;
  plot.plantName = "空地";
  plot.stage = water ? PlotStage::kEmptyWater : PlotStage::kEmptyLand;
  plot.water = water;
  plot.status = PlotStatus::kNotSown;
  return plot;
}

// Status keeps its default here, so the hoeing cases rest on the plant type, name and stage alone.
PlotState Withered(std::int64_t plotNo) {
  PlotState plot;
  plot.plotNo = plotNo;
  plot.plantType = 50;
  plot.plantName = "枯萎";
  plot.stage = PlotStage::kWithered;
  return plot;
}

// A growing plot with time left, so the calls expected for it are care actions only.
PlotState Needy(std::int64_t plotNo, bool pests, bool shade, bool weeds) {
  PlotState plot;
  plot.plotNo = plotNo;
  plot.plantType = 216;
  plot.plantName = "牵牛花";
  plot.stage = PlotStage::kLeaf;
  plot.pests = pests;
  plot.shade = shade;
  plot.weeds = weeds;
  plot.secondsLeft = 600;
  return plot;
}

class PlotRulesTest : public test::GameSessionTest {
 protected:
  // No test here picks a plant to sow, yet one expects rosetype=216, so the sowing choices must be
  // in place before each test starts.
  PlotRulesTest() { test::OfferSowingPlants(window_); }

  // The game calls the rules made, both passes run as a fetch runs them.
  std::vector<std::string> Run(const std::vector<PlotState>& plots, const GardenOwner& owner) {
    // The case loop calls this repeatedly on one server; without the clearing, a case would also
    // see the calls of those before it.
    server_.requests().Clear();
    // Both passes get the same unchanged plots: one hoed or picked by the first pass still reaches
    // the second in its old state.
    ApplyPlotRules(session_, plots, owner);
    ApplyCareRules(session_, plots, owner);
    return GameCalls(server_.requests());
  }
};

// Many cases tick a box of the other owner or another rule, to show that it opens nothing. Needs
// are seen to in the order pests, shade, weeds (actiontype 1, 2, 3), and the first need whose box
// is clear ends the row. A plot with all three needs and only shade and weeds ticked therefore
// gets no call, while a plot with weeds alone gets actiontype=3, because an absent need does not
// end the row.
TEST_F(PlotRulesTest, EachRuleActsOnlyThroughItsGate) {
  struct Case {
    const char* what;
    std::vector<PlotState> plots;
    GardenOwner owner;
    std::vector<std::string> ticked;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"a friend's ripe plot without 好友_自动摘取", {Ripe(1)}, kFriend, {"自身_自动摘取"}, {}},
      {"an own ripe plot with 自身_自动摘取, whatever 好友_自动摘取 says",
       {Ripe(1)},
       kOwn,
       {"自身_自动摘取"},
       {"rosary0904_gain gprand=0.1897265613079071&benew0908=2&soilno=1"}},
      {"an own ripe plot without 自身_自动摘取", {Ripe(1)}, kOwn, {"好友_自动摘取"}, {}},
      {"a friend's ripe plot with 好友_自动摘取",
       {Ripe(2)},
       kFriend,
       {"好友_自动摘取"},
       {"rosary0904_steal gprand=0.1897265613079071&benew0908=1&soilno=2&frienduin=20002"}},
      {"an own withered plot is hoed with every box clear",
       {Withered(4)},
       kOwn,
       {},
       {"rosary0904_hoe gprand=0.1897265613079071&benew0908=1&soilno=4"}},
      {"a friend's withered plot is never hoed", {Withered(4)}, kFriend, {"自身_自动播种"}, {}},
      {"an own empty plot without 自身_自动播种", {Empty(3)}, kOwn, {"自身_自动买种"}, {}},
      {"an own empty plot with 自身_自动播种",
       {Empty(3)},
       kOwn,
       {"自身_自动播种"},
       {"rosary0904_soil_plant_rose gprand=0.1897265613079071&benew0908=2&soilno=3&rosetype=216"}},
      {"a friend's empty plot is never sown", {Empty(3)}, kFriend, {"自身_自动播种"}, {}},
      {"an own empty water plot while 不种水生 is chosen", {Empty(11, true)}, kOwn,
       {"自身_自动播种"}, {}},
      {"a friend's needs, pests not to be seen to: the row ends there",
       {Needy(5, true, true, true)},
       kFriend,
       {"好友_自动阳光", "好友_自动锄草", "自身_自动杀虫"},
       {}},
      {"a friend's needs, all to be seen to, in order",
       {Needy(5, true, true, true)},
       kFriend,
       {"好友_自动杀虫", "好友_自动阳光", "好友_自动锄草"},
       {"rosary0904_plant_action "
        "gprand=0.1897265613079071&benew0908=1&actiontype=1&soilno=5&frienduin=20002",
        "rosary0904_plant_action "
        "gprand=0.1897265613079071&benew0908=1&actiontype=2&soilno=5&frienduin=20002",
        "rosary0904_plant_action "
        "gprand=0.1897265613079071&benew0908=1&actiontype=3&soilno=5&frienduin=20002"}},
      {"own weeds alone are pulled while pests are not to be seen to",
       {Needy(7, false, false, true)},
       kOwn,
       {"自身_自动锄草", "好友_自动杀虫"},
       {"rosary0904_plant_action gprand=0.1897265613079071&benew0908=1&actiontype=3&soilno=7"}},
      {"a need not to be seen to ends its row, not the pass",
       {Needy(1, true, true, false), Needy(2, true, false, false)},
       kOwn,
       {"自身_自动杀虫", "自身_自动锄草"},
       {"rosary0904_plant_action gprand=0.1897265613079071&benew0908=1&actiontype=1&soilno=1",
        "rosary0904_plant_action gprand=0.1897265613079071&benew0908=1&actiontype=1&soilno=2"}},
      {"an empty garden", {}, kOwn, test::GardenBoxes(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one window, so ticks left from the case before must go.
    TickOnly(window_, c.ticked);
    EXPECT_EQ(Run(c.plots, c.owner), c.calls);
  }
}

// The steal from plot 1 changes the log, the listener clears the box, and plot 2 must find it
// clear. A rule that read the box once before the pass would send two steals.
TEST_F(PlotRulesTest, ABoxClearedDuringAPassCountsForThePlotsAfter) {
  TickOnly(window_, {"好友_自动摘取"});
  const int id = log_.Subscribe([this](const ActivityLog::Change&) {
    window_.SetChecked("好友_自动摘取", false);
  });
  const auto calls = Run({Ripe(1), Ripe(2)}, kFriend);
  log_.Unsubscribe(id);
  EXPECT_EQ(calls, std::vector<std::string>{
                       "rosary0904_steal "
                       "gprand=0.1897265613079071&benew0908=1&soilno=1&frienduin=20002"});
}

TEST_F(PlotRulesTest, AProgramThatIsEndingStopsThePasses) {
  TickOnly(window_, test::GardenBoxes());
  // An own withered plot is hoed even with every box clear, so an empty result here comes from the
  // ended program and not from a closed gate.
  program_.EndProgram(0);
  EXPECT_TRUE(Run({Withered(1), Needy(2, true, true, true)}, kOwn).empty());
}

}  // namespace
}  // namespace floravin
