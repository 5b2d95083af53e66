// The local server's gardens over loopback, read the way the program reads them: plot
// objects by the member rule (below), counts and refusals as the answers give them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/game_call.h"
#include "raw_http.h"
#include "server/world/player_goods.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "text/gbk.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

using server::GoodsLine;
using server::Need;

// How the program reads a member M of a plot object T: T without blanks; from the first
// occurrence of M, skip M and two more bytes (its closing quote and the colon), seven for
// soiltype; the value runs to the next ","; quotes are removed except from soilsate.
std::string MemberRule(std::string_view plotText, std::string_view name) {
  // Dropping the blanks also joins date and time, so a begin time sent as "2024-05-01 08:00:00" is
  // compared below as "2024-05-0108:00:00". Fields read straight from the answer, such as
  // servertime, keep their blank.
  const std::string t = RemoveAll(plotText, " ");
  // The search is for the bare name without its quotes, so the first place where these letters
  // occur wins, wherever it stands in the object.
  const auto p = t.find(name);
  if (p == std::string::npos) return "<absent>";
  const auto q = t.find(',', p);
  // For "soilsate":216 the name's 8 characters and 2 more lead to the 2 of 216. The value of
  // soiltype is itself an object, as in "soiltype":{"t":0,"n":..., where the seven characters
  // after the name end at the colon behind t, so the value read is the 0.
  const std::size_t k = name.size() + (name == "soiltype" ? 7 : 2);
  // The value needs a comma behind it, so a member written last with none after it counts as
  // having no value. The second test catches a comma standing before the value would begin and
  // keeps the unsigned length in the next step from wrapping around.
  if (q == std::string::npos || q < p + k) return "<no value>";
  const std::string value = t.substr(p + k, q - p - k);
  // Quotes are kept for soilsate so that a quoted number would show up as a difference: the tests
  // expect a bare 216, and "216" with its quotes would not equal it.
  return name == "soilsate" ? value : RemoveAll(value, "\"");
}

// The eleven members in the order of the program's list columns.
struct PlotMembers {
  // ReadPlot and the expected rows in the tests fill these by position, not by name, so a change
  // of order here must be made in all of them. All eleven are text, and the compiler would not
  // notice two that had been swapped.
  std::string soilsate, rosebegintime, rosestate, isnofood, isnoshine, isclutter, gaincount,
      stealcount, leftcount, stealflag, soiltype;
  friend bool operator==(const PlotMembers&, const PlotMembers&) = default;
  // Lets a failed comparison print a plot in readable form. The three needs stand together without
  // blanks, so pests and weeds without a lack of sun read as 101.
  friend std::ostream& operator<<(std::ostream& out, const PlotMembers& m) {
    return out << m.soilsate << " | " << m.rosebegintime << " | " << m.rosestate << " | "
               << m.isnofood << m.isnoshine << m.isclutter << " | " << m.gaincount << " "
               << m.stealcount << " " << m.leftcount << " " << m.stealflag << " | " << m.soiltype;
  }
};

PlotMembers ReadPlot(std::string_view text) {
  // A member that is missing yields a marker such as <absent> instead of stopping the test, so the
  // comparison fails and its output shows which member was at fault.
  return {MemberRule(text, "soilsate"),  MemberRule(text, "rosebegintime"),
          MemberRule(text, "rosestate"), MemberRule(text, "isnofood"),
          MemberRule(text, "isnoshine"), MemberRule(text, "isclutter"),
          MemberRule(text, "gaincount"), MemberRule(text, "stealcount"),
          MemberRule(text, "leftcount"), MemberRule(text, "stealflag"),
          MemberRule(text, "soiltype")};
}

// Each test starts with a server of its own from the base fixture. World state is set up directly
// through garden_, while the actions under test go through Call as real requests of whoever is
// signed in. The clock moves when a test moves it, which makes exact minutes and timestamps
// possible.
class GardenRoutesTest : public test::GameSessionTest {
 protected:
  static constexpr std::int64_t kFriend = 20002;
  static constexpr std::int64_t kOtherFriend = 20003;
  // This account is never befriended in the tests that use it, so requests about it must fail for
  // want of friendship and not for want of an account.
  static constexpr std::int64_t kStranger = 30003;

  GameAnswer Call(std::string_view cgi, std::string_view fields) {
    return GameCall(session_.addresses, cgi, fields);
  }
  GameAnswer OwnGarden() { return Call("rosary0908_get_plant_info_self", ""); }
  // The answer depends on who is signed in as well as on uin: the stealflag of one and the same
  // plot differs between a thief, another friend and the owner.
  GameAnswer FriendGarden(std::int64_t uin) {
    return Call("rosary0908_get_plant_info_friend",
                "selforfriend=1&benew0908=1&frienduin=" + std::to_string(uin));
  }
  // Plot plotNo of a garden answer, read by the member rule.
  static PlotMembers Plot(const GameAnswer& garden, int plotNo) {
    return ReadPlot(garden.Field("soil" + std::to_string(plotNo)));
  }
  server::Account Account(std::int64_t uin = kPlayer) {
    return server_.world().FindAccount(uin).value();
  }
  // The time is counted from the start of the test and not from the last move, so the minutes in
  // the step tables are absolute and do not add up from row to row.
  void MoveClockTo(std::chrono::minutes sinceStart) { server_.clock().Set(start_ + sinceStart); }

  test::GardenWorld garden_{server_};
  // Taken once while the fixture is built, before a test can move the clock. The tests rely on it
  // being 2024-05-01 08:00:00, from which their expected timestamps are worked out.
  Clock::TimePoint start_ = server_.clock().Now();
};

TEST_F(GardenRoutesTest, PlantsGrowByTheTableOnTheServerClockAndWitherWhenLeft) {
  garden_.Sow(kPlayer, 1, 216, garden_.Now());  // 牵牛花: stages at 60, 180, 360; ripe at 600
  garden_.Sow(kPlayer, 2, 550, garden_.Now());  // 四季红玫瑰: 0, 60, 120; ripe at 240
  garden_.Sow(kPlayer, 3, 999,
              garden_.Now());  // not in the table: ripe at 999, as the program times it
  struct Step {
    int minutes;
    const char* states;  // soilsate/rosestate of plots 1, 2 and 3
  };
  // The rows come in pairs around a change, the last minute before it and the minute it happens. A
  // ripe crop withers 720 minutes after ripening: plot 2 is ripe at 240 and turns to 50/0 at 960,
  // plot 1 is ripe at 600 and turns at 1320. Plot 3 ripens at 999, so it is still ripe in the last
  // row.
  const Step steps[] = {
      {0, "216/1 550/2 999/1"},   {59, "216/1 550/2 999/1"},  {60, "216/2 550/3 999/1"},
      {119, "216/2 550/3 999/1"}, {120, "216/2 550/4 999/1"}, {180, "216/3 550/4 999/1"},
      {239, "216/3 550/4 999/1"}, {240, "216/3 550/5 999/1"}, {360, "216/4 550/5 999/2"},
      {599, "216/4 550/5 999/3"}, {600, "216/5 550/5 999/3"}, {959, "216/5 550/5 999/4"},
      {960, "216/5 50/0 999/4"},  {998, "216/5 50/0 999/4"},  {999, "216/5 50/0 999/5"},
      {1319, "216/5 50/0 999/5"}, {1320, "50/0 50/0 999/5"},
  };
  for (const Step& step : steps) {
    // Nothing but the clock changes between the rows, so each state must follow from the sowing
    // time and the present time alone.
    MoveClockTo(std::chrono::minutes(step.minutes));
    const GameAnswer garden = OwnGarden();
    ASSERT_TRUE(garden.Succeeded()) << garden.Text();
    std::string states;
    for (int plot = 1; plot <= 3; ++plot) {
      const PlotMembers members = Plot(garden, plot);
      states += (plot > 1 ? " " : "") + members.soilsate + "/" + members.rosestate;
    }
    EXPECT_EQ(states, step.states) << step.minutes << " minutes";
    // The begin time stays the sowing time through every stage, even in the last row, where the
    // plot already shows as withered.
    EXPECT_EQ(Plot(garden, 1).rosebegintime, "2024-05-0108:00:00");
  }
  // The last step left the clock at 1320 minutes, which is 22 hours after 08:00 and so 06:00 on
  // the next day. The quotes belong to the raw field.
  EXPECT_EQ(OwnGarden().Field("servertime"), "\"2024-05-02 06:00:00\"");
}

TEST_F(GardenRoutesTest, ATendedGardenIsHarvestedAndSownAgainFourHoursAfterRipening) {
  garden_.Player(kFriend, "阿花");
  garden_.Befriend(kPlayer, kFriend);
  // Tending is what makes the difference to the test before: there a ripe crop stood until it
  // withered, here it is taken in and the same plant sown again.
  garden_.Tended(kFriend);
  garden_.Sow(kFriend, 1, 216, garden_.Now());  // ripe at 600 minutes
  // One minute past ripeness, well before the harvest at 840, so that the theft has to show at 839
  // and be gone with the new crop.
  MoveClockTo(std::chrono::minutes(601));
  ASSERT_TRUE(Call("rosary0904_steal", "benew0908=1&frienduin=20002&soilno=1").Succeeded());
  struct Step {
    int minutes;
    PlotMembers seen;
  };
  // Ripe at 600 plus 240 minutes gives the harvest at 840, and 14 hours after 08:00 is the new
  // begin time of 22:00. That crop ripens at 1440 and is replaced at 1680, which is 12:00 on the
  // next day. No request falls between 840 and 1680, so a whole cycle has to come out right
  // without being watched. The third crop is ripe at 2280 with all 20 left and no trace of the old
  // theft.
  const Step steps[] = {
      {839, {"216", "2024-05-0108:00:00", "5", "0", "0", "0", "20", "2", "18", "3", "0"}},
      {840, {"216", "2024-05-0122:00:00", "1", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {1680, {"216", "2024-05-0212:00:00", "1", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {2280, {"216", "2024-05-0212:00:00", "5", "0", "0", "0", "20", "0", "20", "0", "0"}},
  };
  for (const Step& step : steps) {
    MoveClockTo(std::chrono::minutes(step.minutes));
    EXPECT_EQ(Plot(FriendGarden(kFriend), 1), step.seen) << step.minutes << " minutes";
  }
}

TEST_F(GardenRoutesTest, PlotObjectsReadRightByTheMemberRule) {
  // Five plots of which one is water, and the water plot comes last, as the fifth expected row
  // shows by its soiltype of 1.
  garden_.GardenSize(kPlayer, 5, 1);
  garden_.Sow(kPlayer, 2, 216, garden_.MinutesAgo(100));
  // Pests are reported in isnofood and weeds in isclutter. The need left out here, shade, is the
  // one reported in isnoshine.
  garden_.SetNeed(kPlayer, 2, Need::kPests);
  garden_.SetNeed(kPlayer, 2, Need::kWeeds);
  // Ripe for 30 minutes on top of the 600 it grows means sown 630 minutes before 08:00, which is
  // 21:30 on the day before.
  garden_.Ripe(kPlayer, 3, 216, 30);
  garden_.Theft(kPlayer, 3, test::kSomeThief, 2);
  // This crop takes 900 minutes and is placed 780 minutes past ripeness. The sum of 1680 minutes,
  // or 28 hours, puts its sowing at 04:00 on the day before.
  garden_.Withered(kPlayer, 4, 217);

  const GameAnswer garden = OwnGarden();
  ASSERT_TRUE(garden.Succeeded()) << garden.Text();
  // Counts come as bare numbers and times as quoted text, and the raw field keeps that difference.
  EXPECT_EQ(garden.Field("soilcount"), "5");
  EXPECT_EQ(garden.Field("servertime"), "\"2024-05-01 08:00:00\"");
  // The text the program reads the members from, as its JSON reader gives it back.
  EXPECT_EQ(garden.Field("soil2"),
            "{\"soilsate\":216,\"rosebegintime\":\"2024-05-01 06:20:00\",\"rosestate\":2,"
            "\"isnofood\":1,\"isnoshine\":0,\"isclutter\":1,\"gaincount\":0,\"stealcount\":0,"
            "\"leftcount\":0,\"stealflag\":0,\"soiltype\":{\"t\":0,\"n\":\"土地\"}}");

  const PlotMembers expected[] = {
      // An empty plot, lying empty since the garden was made.
      {"51", "2024-05-0108:00:00", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
      // 牵牛花 100 minutes into its 600: 小芽, with pests and weeds.
      {"216", "2024-05-0106:20:00", "2", "1", "0", "1", "0", "0", "0", "0", "0"},
      // Ripe for 30 minutes, 2 of 20 stolen.
      {"216", "2024-04-3021:30:00", "5", "0", "0", "0", "20", "2", "18", "1", "0"},
      // 蒲公英 (900 minutes) left 13 hours past ripeness: withered.
      {"50", "2024-04-3004:00:00", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
      // The water plot.
      {"51", "2024-05-0108:00:00", "0", "0", "0", "0", "0", "0", "0", "0", "1"},
  };
  for (int plot = 1; plot <= 5; ++plot) {
    // Plots are numbered from 1 and the array from 0.
    EXPECT_EQ(Plot(garden, plot), expected[plot - 1]) << "plot " << plot;
  }
}

TEST_F(GardenRoutesTest, HarvestFillsTheWarehouseAndLeavesAPlotToHoe) {
  garden_.Ripe(kPlayer, 1, 216);
  const GameAnswer harvest = Call("rosary0904_gain", "benew0908=2&soilno=1");
  ASSERT_TRUE(harvest.Succeeded()) << harvest.Text();
  // The whole list is compared, so a field that is added, dropped or moved fails the test even if
  // the values checked below stay right.
  EXPECT_EQ(ResponseFieldNames(harvest.Document()),
            (std::vector<std::string>{"result", "resultstr", "igainrosetype", "igainrosecount",
                                      "addcharm", "addexperice", "vegetablefruit216"}));
  EXPECT_EQ(harvest.Field("igainrosetype"), "216");
  EXPECT_EQ(harvest.Field("igainrosecount"), "20");
  EXPECT_EQ(harvest.Field("addcharm"), "1");
  EXPECT_EQ(harvest.Field("addexperice"), "25");
  // This field carries the new stock and not the gain, which is igainrosecount above.
  EXPECT_EQ(harvest.Field("vegetablefruit216"), "30") << "10 from the start and 20 harvested";
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{22, 2}, {216, 30}}));
  EXPECT_EQ(Account().experice, 25);
  EXPECT_EQ(Account().charmtotal, 1);

  const PlotMembers harvested = Plot(OwnGarden(), 1);
  EXPECT_EQ(harvested.soilsate + "/" + harvested.rosestate, "50/0") << "withered until hoed";
  // A harvested plot gives the same refusal as one that withered by itself, since both show
  // soilsate 50 until they are hoed.
  EXPECT_EQ(Call("rosary0904_gain", "benew0908=2&soilno=1").FailureReason(),
            "这块地上的植物已经枯萎了");

  // Moving the clock tells the time of hoeing apart from that of the harvest: the empty plot must
  // date from 08:05, not from 08:00.
  server_.clock().Advance(std::chrono::minutes(5));
  const GameAnswer hoe = Call("rosary0904_hoe", "benew0908=1&soilno=1");
  ASSERT_TRUE(hoe.Succeeded()) << hoe.Text();
  EXPECT_EQ(ResponseFieldNames(hoe.Document()),
            (std::vector<std::string>{"result", "resultstr", "expericeadd"}));
  EXPECT_EQ(hoe.Field("expericeadd"), "1");
  // 25 from the harvest and 1 from the hoe.
  EXPECT_EQ(Account().experice, 26);
  const PlotMembers hoed = Plot(OwnGarden(), 1);
  EXPECT_EQ(hoed.soilsate + "/" + hoed.rosestate + " " + hoed.rosebegintime,
            "51/0 2024-05-0108:05:00");
}

TEST_F(GardenRoutesTest, HarvestAndHoeRefuseWithTheirReasons) {
  // One minute short of the 600 this plant needs, the closest case to ripe that must still be
  // refused. Plot 1 is left as it is and stands for the empty plot.
  garden_.Sow(kPlayer, 2, 216, garden_.MinutesAgo(599));
  garden_.Withered(kPlayer, 3, 216);
  garden_.Harvested(kPlayer, 4, 217);
  garden_.Ripe(kPlayer, 5, 216);
  struct Case {
    const char* cgi;
    const char* fields;
    const char* reason;
  };
  // A plot number that is zero, past the last plot, not a number or absent gets one and the same
  // reason. The last row is larger than 32 bits can hold and must not end up as some existing
  // plot.
  const Case refusals[] = {
      {"rosary0904_gain", "soilno=1", "这块地上没有种植物"},
      {"rosary0904_gain", "soilno=2", "还没有成熟"},
      {"rosary0904_gain", "soilno=3", "这块地上的植物已经枯萎了"},
      {"rosary0904_gain", "soilno=4", "这块地上的植物已经枯萎了"},
      {"rosary0904_gain", "soilno=13", "这块地不存在"},
      {"rosary0904_gain", "soilno=0", "这块地不存在"},
      {"rosary0904_gain", "soilno=x", "这块地不存在"},
      {"rosary0904_gain", "", "这块地不存在"},
      {"rosary0904_hoe", "soilno=1", "这块地已经是空地了"},
      {"rosary0904_hoe", "soilno=2", "这块地上的植物还没有枯萎,不能松土"},
      {"rosary0904_hoe", "soilno=5", "这块地上的植物还没有枯萎,不能松土"},
      {"rosary0904_hoe", "soilno=99999999999", "这块地不存在"},
  };
  for (const Case& c : refusals) {
    const GameAnswer answer = Call(c.cgi, std::string("benew0908=1&") + c.fields);
    EXPECT_FALSE(answer.Succeeded()) << c.cgi << " " << c.fields;
    EXPECT_EQ(answer.FailureReason(), c.reason) << c.cgi << " " << c.fields;
  }
  // The two plots that refused a harvest as withered are the ones that may be hoed, whether they
  // withered or were harvested.
  EXPECT_TRUE(Call("rosary0904_hoe", "benew0908=1&soilno=3").Succeeded());
  EXPECT_TRUE(Call("rosary0904_hoe", "benew0908=1&soilno=4").Succeeded());
  EXPECT_EQ(Account().experice, 2) << "nothing but the two hoes brought experience";
}

TEST_F(GardenRoutesTest, FriendsStealWithinLimitsAndTheOwnerHarvestsTheRest) {
  garden_.Player(kFriend, "阿花");
  garden_.Player(kOtherFriend, "小草");
  garden_.Player(kStranger, "路人");
  garden_.Befriend(kPlayer, kFriend);
  garden_.Befriend(kOtherFriend, kFriend);
  garden_.Ripe(kFriend, 1, 216);  // a crop of 20: thieves may take 10, 2 each
  garden_.Sow(kFriend, 2, 216, garden_.MinutesAgo(599));
  garden_.Withered(kFriend, 4, 216);
  garden_.Ripe(kFriend, 5, 217);  // a crop of 22: thieves may take 11, 2 each

  const std::string head = "benew0908=1&frienduin=20002&soilno=";
  const GameAnswer stolen = Call("rosary0904_steal", head + "1");
  ASSERT_TRUE(stolen.Succeeded()) << stolen.Text();
  EXPECT_EQ(ResponseFieldNames(stolen.Document()),
            (std::vector<std::string>{"result", "resultstr", "stealrosetype", "stealcount"}));
  EXPECT_EQ(stolen.Field("stealrosetype"), "216");
  EXPECT_EQ(stolen.Field("stealcount"), "2");
  // The 10 of the starting stock and the 2 stolen. The goods reach the thief's warehouse at once.
  EXPECT_EQ(server::WarehouseOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{22, 2}, {216, 12}}));
  EXPECT_EQ(Plot(FriendGarden(kFriend), 1), (PlotMembers{"216", "2024-04-3022:00:00", "5", "0", "0",
                                                         "0", "20", "2", "18", "3", "0"}))
      << "the thief sees stealflag 3 on a plot it stole from";
  // There is still 8 left of the thieves' share here, so this refusal comes from the player's
  // earlier theft and from nothing else.
  EXPECT_EQ(Call("rosary0904_steal", head + "1").FailureReason(), "您已经偷过了");

  // Four more thieves at 2 each bring the 2 already taken to 10, the whole share of this crop.
  for (std::int64_t thief = test::kSomeThief; thief < test::kSomeThief + 4; ++thief) {
    garden_.Theft(kFriend, 1, thief, 2);
  }
  // The player has already stolen from this plot and would be refused for that. A friend who has
  // taken nothing is needed to reach the refusal for an exhausted share.
  SignInClient(kOtherFriend);
  EXPECT_EQ(Plot(FriendGarden(kFriend), 1).stealflag, "2") << "the thieves' share is gone";
  EXPECT_EQ(Call("rosary0904_steal", head + "1").FailureReason(), "这块地的花已经被偷光了");

  // The last portion is what is left of the share: 5 thieves took 10 of 11.
  for (std::int64_t thief = test::kSomeThief; thief < test::kSomeThief + 5; ++thief) {
    garden_.Theft(kFriend, 5, thief, 2);
  }
  // The usual portion is 2, but 11 less 10 leaves 1, and the thief gets that remainder instead of
  // a refusal.
  const GameAnswer last = Call("rosary0904_steal", head + "5");
  ASSERT_TRUE(last.Succeeded()) << last.Text();
  EXPECT_EQ(last.Field("stealcount"), "1");

  struct Case {
    std::string fields;
    const char* reason;
  };
  // All of these are sent as the other friend, which is why 20003 is the thief's own garden. The
  // stranger has an account and lacks the friendship, while 55555 has no account. Leaving out
  // frienduin counts as an unknown account and does not fall back to the own garden.
  const Case refusals[] = {
      {head + "2", "还没有成熟"},
      {head + "3", "这块地上没有种植物"},
      {head + "4", "这块地上的植物已经枯萎了"},
      {head + "13", "这块地不存在"},
      {"benew0908=1&frienduin=30003&soilno=1", "对方不是您的好友"},
      {"benew0908=1&frienduin=55555&soilno=1", "对方帐号不存在"},
      {"benew0908=1&soilno=1", "对方帐号不存在"},
      {"benew0908=1&frienduin=20003&soilno=1", "不能偷自己的花"},
  };
  for (const Case& c : refusals) {
    EXPECT_EQ(Call("rosary0904_steal", c.fields).FailureReason(), c.reason) << c.fields;
  }
  // Looking at a garden follows the same two rules as stealing from it, with the same reasons.
  EXPECT_EQ(FriendGarden(kStranger).FailureReason(), "对方不是您的好友");
  EXPECT_EQ(FriendGarden(55555).FailureReason(), "对方帐号不存在");

  SignInClient(kFriend);
  const PlotMembers ownView = Plot(OwnGarden(), 1);
  // Stolen, left and flag: 10 of 20 are gone. Where the other friend saw flag 2 on this plot, the
  // owner sees 1.
  EXPECT_EQ(ownView.stealcount + " " + ownView.leftcount + " " + ownView.stealflag, "10 10 1")
      << "the owner may always harvest what is left";
  const GameAnswer harvest = Call("rosary0904_gain", "benew0908=2&soilno=1");
  ASSERT_TRUE(harvest.Succeeded()) << harvest.Text();
  // The harvest pays out what the thieves left, not the full crop of 20.
  EXPECT_EQ(harvest.Field("igainrosecount"), "10");
}

TEST_F(GardenRoutesTest, ThievesStealingAtOnceNeverTakeMoreThanTheShare) {
  // Eight friends send their steal at the same moment; a crop of 20 gives 5 portions of 2.
  constexpr int kThieves = 8;
  garden_.Player(kFriend, "阿花");
  garden_.Ripe(kFriend, 1, 216);
  std::vector<std::string> cookies;
  for (int i = 0; i < kThieves; ++i) {
    const std::int64_t thief = 40000 + i;
    garden_.Player(thief, "贼");
    garden_.Befriend(thief, kFriend);
    // Each thief needs a session of its own, because the single signed-in client of the fixture
    // can act for one account at a time.
    cookies.push_back(server_.SignIn(thief));
  }
  const std::string body = "gprand=0.1897265613079071&benew0908=1&soilno=1&frienduin=20002";
  // Sized before the threads start, so each writes to its own element without a lock and the
  // vector is never moved under them.
  std::vector<std::string> answers(kThieves);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThieves; ++i) {
    // The index is copied because the loop goes on changing it while the thread runs. The rest is
    // taken by reference, which holds because the threads are joined before those variables end.
    threads.emplace_back([&, i] {
      // The answer arrives in GBK and is turned into UTF-8 so that it can be searched for the
      // Chinese literals of this source file.
      answers[i] = GbkToUtf8(test::RawBody(
          test::RawExchange(server_.Port(),
                            "POST /cgi-bin/rosary0904_steal HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                            "Cookie: " +
                                cookies[i] +
                                "\r\nConnection: close\r\n"
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body)));
    });
  }
  // The answers may be read only after all threads are done.
  for (std::thread& t : threads) t.join();
  int succeeded = 0;
  int stolenOut = 0;
  for (const std::string& answer : answers) {
    succeeded += Contains(answer, "操作成功") ? 1 : 0;
    stolenOut += Contains(answer, "这块地的花已经被偷光了") ? 1 : 0;
  }
  // Both outcomes are counted, so an answer of some third kind, such as a lost connection, fails
  // the test too: 5 and 3 make up all 8.
  EXPECT_EQ(succeeded, 5);
  EXPECT_EQ(stolenOut, 3);
  // The stock in the world must agree with the answers: 5 portions of 2 make 10, half the crop of
  // 20.
  EXPECT_EQ(garden_.View(kFriend, 1, kFriend).stolen, 10);
}

TEST_F(GardenRoutesTest, SowingTakesASeedAndOnlyAShortageSaysSo) {
  // The starting garden: plots 1 to 10 land, 11 and 12 water; seeds 116 x5 and 117 x2.
  garden_.Player(kPlayer, "花匠");
  garden_.Withered(kPlayer, 3, 216);
  // The request names the plant and not the seed. Plant 216 is paid for with seed 116, whose stock
  // goes from 5 to 4.
  const GameAnswer sown = Call("rosary0904_soil_plant_rose", "benew0908=2&soilno=1&rosetype=216");
  ASSERT_TRUE(sown.Succeeded()) << sown.Text();
  EXPECT_EQ(ResponseFieldNames(sown.Document()),
            (std::vector<std::string>{"result", "resultstr", "addexperice"}));
  EXPECT_EQ(sown.Field("addexperice"), "2");
  EXPECT_EQ(Plot(OwnGarden(), 1), (PlotMembers{"216", "2024-05-0108:00:00", "1", "0", "0", "0", "0",
                                               "0", "0", "0", "0"}));

  struct Case {
    int plot;
    int plant;
    const char* reason;
  };
  // The two rows for plot 2 with 708 and 700 show that the kind of plot is judged before the
  // stock: the player has no seed of either, yet the reason is the water. With 708 on water plot
  // 11 the missing seed is what remains.
  const Case refusals[] = {
      {1, 216, "这块地上已经种了植物"},
      {3, 216, "这块地需要先松土"},
      {2, 999, "没有这种植物"},
      {2, 51, "没有这种植物"},
      {2, 0, "没有这种植物"},
      {11, 216, "水地只能种植水生植物"},
      {2, 708, "水生植物只能种在水地里"},
      {2, 700, "水生植物只能种在水地里"},
      {2, 218, "种子不足,请先购买种子"},
      {11, 708, "种子不足,请先购买种子"},
      {13, 216, "这块地不存在"},
  };
  for (const Case& c : refusals) {
    const GameAnswer answer =
        Call("rosary0904_soil_plant_rose", "benew0908=2&soilno=" + std::to_string(c.plot) +
                                               "&rosetype=" + std::to_string(c.plant));
    EXPECT_EQ(answer.FailureReason(), c.reason) << c.plot << " " << c.plant;
    // The program buys a seed when a refusal holds "足", so only the shortage may.
    EXPECT_EQ(Contains(answer.Text(), "足"), Contains(c.reason, "种子不足"))
        << c.plot << " " << c.plant;
  }
  // One seed went into the sowing that succeeded, and the eleven refusals took nothing.
  EXPECT_EQ(server::SeedsOf(server_.world(), kPlayer),
            (std::vector<GoodsLine>{{116, 4}, {117, 2}}));
  EXPECT_EQ(Account().experice, 2);

  // Short of seed: buy one, and the same sowing goes through.
  garden_.SetSeeds(kPlayer, 116, 0);
  EXPECT_EQ(Call("rosary0904_soil_plant_rose", "benew0908=2&soilno=2&rosetype=216").FailureReason(),
            "种子不足,请先购买种子");
  // Buying goes by the seed number 116, while the sowing after it asks for plant 216 again.
  ASSERT_TRUE(Call("rosary0908_rosemoney_buy_seed", "benew0908=1&type=116&count=1").Succeeded());
  EXPECT_TRUE(Call("rosary0904_soil_plant_rose", "benew0908=2&soilno=2&rosetype=216").Succeeded());

  // Water plants on water plots.
  garden_.SetSeeds(kPlayer, 708, 1);
  // This plant is sown with a seed of the same number, unlike 216 with its seed 116.
  EXPECT_TRUE(Call("rosary0904_soil_plant_rose", "benew0908=2&soilno=11&rosetype=708").Succeeded());
  const PlotMembers water = Plot(OwnGarden(), 11);
  EXPECT_EQ(water.soilsate + "/" + water.rosestate + " " + water.soiltype, "708/1 1");
  // The single seeds of 116 and 708 are both used up, and a kind that has run out leaves the list
  // instead of staying with a count of 0.
  EXPECT_EQ(server::SeedsOf(server_.world(), kPlayer), (std::vector<GoodsLine>{{117, 2}}));
}

TEST_F(GardenRoutesTest, CareSeesToANeedAndGrantsTheCarer) {
  garden_.Player(kFriend, "阿花");
  garden_.Player(kStranger, "路人");
  garden_.Befriend(kPlayer, kFriend);
  garden_.Sow(kPlayer, 1, 216, garden_.MinutesAgo(100));
  garden_.SetNeed(kPlayer, 1, Need::kPests);
  garden_.SetNeed(kPlayer, 1, Need::kShade);
  garden_.Ripe(kPlayer, 2, 216);
  // A need put on a ripe plot on purpose, to show further down that it can no longer be seen to.
  garden_.SetNeed(kPlayer, 2, Need::kPests);
  garden_.Sow(kFriend, 1, 217, garden_.MinutesAgo(100));
  garden_.SetNeed(kFriend, 1, Need::kWeeds);
  // The stranger's plot really has weeds, so that lacking friendship is the one thing that can
  // refuse the care.
  garden_.Sow(kStranger, 1, 217, garden_.MinutesAgo(100));
  garden_.SetNeed(kStranger, 1, Need::kWeeds);

  const GameAnswer pests = Call("rosary0904_plant_action", "benew0908=1&actiontype=1&soilno=1");
  ASSERT_TRUE(pests.Succeeded()) << pests.Text();
  EXPECT_EQ(ResponseFieldNames(pests.Document()),
            (std::vector<std::string>{"result", "resultstr", "addexperice"}));
  EXPECT_EQ(pests.Field("addexperice"), "2");
  const PlotMembers cared = Plot(OwnGarden(), 1);
  // The digits stand for pests, lack of sun and weeds. Care for the first leaves the second
  // waiting.
  EXPECT_EQ(cared.isnofood + cared.isnoshine + cared.isclutter, "010");
  EXPECT_TRUE(Call("rosary0904_plant_action", "benew0908=1&actiontype=2&soilno=1").Succeeded());
  EXPECT_EQ(Account().experice, 4);

  // With frienduin the care goes to that friend's plot, and without it, as above, to the player's
  // own.
  const GameAnswer weeds =
      Call("rosary0904_plant_action", "benew0908=1&actiontype=3&soilno=1&frienduin=20002");
  ASSERT_TRUE(weeds.Succeeded()) << weeds.Text();
  EXPECT_EQ(Plot(FriendGarden(kFriend), 1).isclutter, "0");
  EXPECT_EQ(Account().experice, 6) << "the carer gets the experience";
  EXPECT_EQ(Account(kFriend).experice, 0);

  struct Case {
    std::string fields;
    const char* reason;
  };
  // The first two rows repeat care that has just been given, so a need cannot be paid for twice.
  // An empty frienduin is refused as an unknown account, whereas leaving it out means the own
  // garden.
  const Case refusals[] = {
      {"actiontype=1&soilno=1", "这块地没有虫子"},
      {"actiontype=2&soilno=1", "这块地不缺阳光"},
      {"actiontype=3&soilno=1", "这块地没有杂草"},
      {"actiontype=1&soilno=2", "这块地没有虫子"},  // ripe: needs no longer count
      {"actiontype=3&soilno=1&frienduin=20002", "这块地没有杂草"},
      {"actiontype=3&soilno=1&frienduin=30003", "对方不是您的好友"},
      {"actiontype=3&soilno=1&frienduin=", "对方帐号不存在"},
      {"actiontype=4&soilno=1", "操作类型不正确"},
      {"actiontype=0&soilno=1", "操作类型不正确"},
      {"soilno=1", "操作类型不正确"},
      {"actiontype=1&soilno=13", "这块地不存在"},
  };
  for (const Case& c : refusals) {
    EXPECT_EQ(Call("rosary0904_plant_action", "benew0908=1&" + c.fields).FailureReason(), c.reason)
        << c.fields;
  }
  // Still three cares at 2 each, so no refusal brought experience.
  EXPECT_EQ(Account().experice, 6);
}

TEST_F(GardenRoutesTest, NeedsAppearAtRandomOnGrowingPlotsOnlyUntilSeenTo) {
  garden_.RandomNeeds(7, 1000);  // every need at every hour
  garden_.Sow(kPlayer, 1, 216, garden_.Now());
  // Asks the server anew at each call, so the digits belong to the clock as it stands then: pests,
  // lack of sun, weeds.
  const auto needs = [&] {
    const PlotMembers plot = Plot(OwnGarden(), 1);
    return plot.isnofood + plot.isnoshine + plot.isclutter;
  };
  MoveClockTo(std::chrono::minutes(59));
  // Needs are drawn at full hours after sowing. Even with certain draws nothing shows in the 59th
  // minute, and all three show in the 60th.
  EXPECT_EQ(needs(), "000");
  MoveClockTo(std::chrono::minutes(60));
  EXPECT_EQ(needs(), "111");
  ASSERT_TRUE(Call("rosary0904_plant_action", "benew0908=1&actiontype=1&soilno=1").Succeeded());
  EXPECT_EQ(needs(), "011");
  MoveClockTo(std::chrono::minutes(119));
  // A need that was seen to stays away for the rest of its hour and can return at the next draw,
  // at 120 minutes.
  EXPECT_EQ(needs(), "011");
  MoveClockTo(std::chrono::minutes(120));
  EXPECT_EQ(needs(), "111");
  MoveClockTo(std::chrono::minutes(600));
  EXPECT_EQ(needs(), "000") << "a ripe plot has no needs";

  garden_.RandomNeeds(7, 0);
  garden_.Sow(kPlayer, 2, 216, garden_.Now());
  // Sown at minute 600 and looked at 590 minutes later, this crop is 10 minutes short of ripe.
  // Nine hourly draws have passed, so the zeros come from the chance of 0 and not from ripeness.
  server_.clock().Advance(std::chrono::minutes(590));
  const PlotMembers quiet = Plot(OwnGarden(), 2);
  EXPECT_EQ(quiet.isnofood + quiet.isnoshine + quiet.isclutter, "000");
}

TEST(GardenNeeds, TheSameSeedShowsTheSameNeeds) {
  // Two worlds alike but for the server: the needs drawn from one seed are the same.
  std::vector<std::string> seen[2];
  // Each round builds its own server and world and drops them at its end, so nothing but the seed
  // is shared between the two.
  for (auto& needs : seen) {
    test::LocalServer server;
    test::GardenWorld garden(server);
    garden.Player(10001);
    // The chance is given in thousandths, so 300 is 30% and the 1000 used in the test above is
    // certainty.
    garden.RandomNeeds(12345, 300);
    for (int plot = 1; plot <= 10; ++plot) garden.Sow(10001, plot, 230, garden.Now());
    for (int hour = 1; hour <= 8; ++hour) {
      server.clock().Advance(std::chrono::hours(1));
      std::string row;
      for (int plot = 1; plot <= 10; ++plot) {
        // Three needs for each of ten plots give a row of 30 digits, and there is one row for each
        // of the eight hours.
        for (bool need : garden.View(10001, plot, 10001).needs) row += need ? '1' : '0';
      }
      needs.push_back(row);
    }
  }
  EXPECT_EQ(seen[0], seen[1]);
  // With 30 draws at 30% a row without any need has a chance of about 0.002%. As the seed is
  // fixed, the checks below do not come out differently from run to run.
  const std::string first = seen[0].front();  // 30 draws at 30%
  EXPECT_NE(first.find('1'), std::string::npos) << "some need after an hour";
  EXPECT_NE(first.find('0'), std::string::npos) << "not every need";
  EXPECT_NE(seen[0].back(), first) << "more needs with the hours";
}

}  // namespace
}  // namespace floravin
