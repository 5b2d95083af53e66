/*
 * Builds garden answers as text, passes them through ParseResponse and ReadGardenAnswer, and
 * compares the resulting plots with the rows of the garden list and the tracker. PlotObject and
 * GardenAnswer turn a few chosen values into that text, so a case states just what differs from a
 * growing plant. Remaining time is measured from the server time inside the answer, so the
 * expected seconds do not depend on the machine's clock. No server or window takes part.
 */
#include "garden/garden_answer.h"

#include <gtest/gtest.h>

#include "garden/garden_owner.h"
#include "garden/garden_view.h"
#include "garden/tracker_rows.h"

namespace floravin {
namespace {

// One plot object, its members in the order and shapes the game's answers use.
struct PlotFields {
  // This and state are strings because PlotObject pastes them in unquoted. A case can therefore
  // supply the quotes itself, as "\"216\"" does, or leave them out.
  std::string soilsate = "216";
  // With a server time of 08:00:00 this sowing lies 100 minutes back. A 600-minute plant then has
  // 500 minutes, or 30000 seconds, left.
  std::string begin = "2024-05-01 06:20:00";
  std::string state = "3";
  int food = 0, shine = 0, clutter = 0;
  int gain = 0, steal = 0, left = 0, flag = 0;
  int water = 0;
};

// Values go in without escaping, so a field that holds a quote or a comma changes the structure of
// the object. The nested soiltype object comes last, and its name text follows the t value.
std::string PlotObject(const PlotFields& f) {
  return "{\"soilsate\":" + f.soilsate + ",\"rosebegintime\":\"" + f.begin +
         "\",\"rosestate\":" + f.state + ",\"isnofood\":" + std::to_string(f.food) +
         ",\"isnoshine\":" + std::to_string(f.shine) + ",\"isclutter\":" +
         std::to_string(f.clutter) + ",\"gaincount\":" + std::to_string(f.gain) +
         ",\"stealcount\":" + std::to_string(f.steal) + ",\"leftcount\":" +
         std::to_string(f.left) + ",\"stealflag\":" + std::to_string(f.flag) +
         ",\"soiltype\":{\"t\":" + std::to_string(f.water) + ",\"n\":\"" +
         (f.water ? "水地" : "土地") + "\"}}";
}

// The count is fixed at 1 to match the single soil1 member. Tests that need another count write
// their answer by hand.
std::string GardenAnswer(const std::string& serverTime, const std::string& plot) {
  return "{\"result\":0,\"resultstr\":\"操作成功\",\"soilcount\":1,\"servertime\":\"" +
         serverTime + "\",\"soil1\":" + plot + "}";
}

const GardenOwner kFriend{20002, "阿花", false};

// Each case runs one plot through both views. The garden row shows the plain remaining seconds,
// while the tracker adds 180: 30000 becomes 30180, and a plot 120 seconds overdue still gets a row
// with 60. Empty, ripe and withered plots, and those with an unreadable sowing time, get no
// tracker row.
TEST(GardenAnswer, ListsEachPlotAsTheGardenListShowsIt) {
  // The row is the full garden list row, so a shifted column fails the case. An empty tracker
  // value means that no tracker row may be made.
  struct Case {
    const char* what;
    PlotFields plot;
    TableRow row;
    std::optional<std::int64_t> tracker;  // the tracker row's seconds during a sweep
  };
  const Case cases[] = {
      {"empty plot",
       {.soilsate = "51", .begin = "2024-05-01 07:00:00", .state = "0"},
       {"1", "空地", "空地", "否", "否", "否", "-1", "-1", "-1", "尚未种植"},
       std::nullopt},
      {"empty water plot",
       {.soilsate = "51", .state = "0", .water = 1},
       {"1", "空地", "水地", "否", "否", "否", "-1", "-1", "-1", "尚未种植"},
       std::nullopt},
      {"ripe: its needs are not shown, its crop is",
       {.state = "5", .food = 1, .shine = 1, .clutter = 1, .gain = 20, .left = 20},
       {"1", "牵牛花", "成熟", "否", "否", "否", "20", "0", "20", "可以摘取"},
       std::nullopt},
      {"ripe, some taken",
       {.state = "5", .gain = 20, .steal = 2, .left = 18, .flag = 1},
       {"1", "牵牛花", "成熟", "否", "否", "否", "20", "2", "18", "可以摘取"},
       std::nullopt},
      {"stolen out",
       {.state = "5", .gain = 20, .steal = 10, .left = 10, .flag = 2},
       {"1", "牵牛花", "成熟", "否", "否", "否", "20", "10", "10", "已被偷完"},
       std::nullopt},
      {"stolen from by this viewer",
       {.state = "5", .gain = 20, .steal = 4, .left = 16, .flag = 3},
       {"1", "牵牛花", "成熟", "否", "否", "否", "20", "4", "16", "已被偷完"},
       std::nullopt},
      {"100 minutes into a 600-minute plant",
       {.state = "3", .food = 1},
       {"1", "牵牛花", "嫩叶", "是", "否", "否", "-1", "-1", "-1", "30000 秒"},
       30180},
      {"2 minutes past its ripening moment",
       {.begin = "2024-04-30 21:58:00", .state = "4"},
       {"1", "牵牛花", "花蕾", "否", "否", "否", "-1", "-1", "-1", "-120 秒"},
       60},
      {"seed with shade and weeds",
       {.begin = "2024-05-01 07:59:00", .state = "1", .shine = 1, .clutter = 1},
       {"1", "牵牛花", "种子", "否", "是", "是", "-1", "-1", "-1", "35940 秒"},
       36120},
      {"unknown stage",
       {.state = "9"},
       {"1", "牵牛花", "未知9", "否", "否", "否", "-1", "-1", "-1", "30000 秒"},
       30180},
      {"unknown plant: its number is its name and its minutes",
       {.soilsate = "9999", .state = "2"},
       {"1", "9999", "小芽", "否", "否", "否", "-1", "-1", "-1", "593940 秒"},
       594120},
      {"withered",
       {.soilsate = "50", .begin = "2024-04-30 08:00:00", .state = "0"},
       {"1", "枯萎", "枯萎", "否", "否", "否", "-1", "-1", "-1", "-86400 秒"},
       std::nullopt},
      {"a sowing time that is no date-time",
       {.begin = "昨天", .state = "2"},
       {"1", "牵牛花", "小芽", "否", "否", "否", "-1", "-1", "-1", "时间未知"},
       std::nullopt},
      {"a plant type in quotes is the same plant",
       {.soilsate = "\"216\"", .state = "3"},
       {"1", "牵牛花", "嫩叶", "否", "否", "否", "-1", "-1", "-1", "30000 秒"},
       30180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The server time stays the same for all cases, so a case changes its remaining time through
    // begin or the plant type. For type 9999 that gives 9999 * 60 - 6000 = 593940 seconds.
    const auto plots =
        ReadGardenAnswer(ParseResponse(GardenAnswer("2024-05-01 08:00:00", PlotObject(c.plot))));
    ASSERT_TRUE(plots.has_value());
    ASSERT_EQ(plots->size(), 1u);
    EXPECT_EQ(PlotRow(plots->front()), c.row);
    const auto tracker = TrackerRowFor(kFriend, plots->front());
    // Reduces the optional row to its optional seconds, so one comparison covers both a missing
    // row and a wrong time.
    EXPECT_EQ(tracker ? std::optional(tracker->secondsLeft) : std::nullopt, c.tracker);
    // Uses the same plot with an owner whose last field is true, so even a growing plot that gives
    // a friend's row must give none here.
    EXPECT_EQ(TrackerRowFor({10001, "花匠", true}, plots->front()), std::nullopt)
        << "never for the own garden";
  }
}

// The sowing time appears with its blank removed, while the ripening moment is calculated and
// written with one: 06:20 plus 600 minutes is 16:20. The leading "0" is the serial of a row that
// has not yet been put into the tracker list.
TEST(GardenAnswer, ATrackerRowHoldsTheFriendThePlotAndTheRipeningMoment) {
  const auto plots = ReadGardenAnswer(
      ParseResponse(GardenAnswer("2024-05-01 08:00:00", PlotObject({.state = "3"}))));
  ASSERT_TRUE(plots && plots->size() == 1);
  const auto row = TrackerRowFor(kFriend, plots->front());
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(TrackerTableRow(*row),
            (TableRow{"0", "阿花", "20002", "牵牛花", "1", "2024-05-0106:20:00",
                      "2024-05-01 16:20:00", "30180"}));
}

// The sowing time is valid here, so the unreadable server time alone makes the remaining time
// unknown. Cell 9 is the last column, which holds the time or status text.
TEST(GardenAnswer, AServerTimeThatIsNoDateTimeGivesNoRemainingTime) {
  const auto plots = ReadGardenAnswer(ParseResponse(GardenAnswer("稍后", PlotObject({}))));
  ASSERT_TRUE(plots && plots->size() == 1);
  EXPECT_EQ(PlotRow(plots->front())[9], "时间未知");
  EXPECT_EQ(TrackerRowFor(kFriend, plots->front()), std::nullopt);
}

// Callers must be able to tell a failed reading from a garden without plots. Refusals, plain text,
// a count that is no number and a JSON array give nullopt, while a readable count of 0 gives an
// empty list.
TEST(GardenAnswer, AnAnswerThatIsNoGardenGivesNoPlots) {
  for (const char* text : {"", "系统内部繁忙", "{\"result\":-1,\"resultstr\":\"对方不是您的好友\"}",
                           "{\"soilcount\":\"许多\"}", "[1,2]"}) {
    EXPECT_EQ(ReadGardenAnswer(ParseResponse(text)), std::nullopt) << text;
  }
  const auto none = ReadGardenAnswer(
      ParseResponse("{\"soilcount\":0,\"servertime\":\"2024-05-01 08:00:00\"}"));
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
}

// The count comes from the answer's text and must not alone decide how many plots are built. A
// claimed 2000000000 ends at three entries here, and the first is still read from soil1.
TEST(GardenAnswer, APlotCountPastTheAnswerListsNoMoreThanItHolds) {
  const auto plots = ReadGardenAnswer(ParseResponse(
      "{\"soilcount\":2000000000,\"servertime\":\"2024-05-01 08:00:00\",\"soil1\":" +
      PlotObject({.soilsate = "51"}) + "}"));
  ASSERT_TRUE(plots.has_value());
  EXPECT_EQ(plots->size(), 3u);
  EXPECT_EQ(PlotRow(plots->front())[1], "空地");
}

// A value runs from its name to the next comma, even inside a nested object: soiltype is cut after
// {"t":1 and yields 1. Quotes are dropped from rosestate but stay on soilsate. A missing name, or
// a name with no value after it, yields empty text.
TEST(GardenAnswer, TheMemberRuleReadsByNameUpToTheNextComma) {
  const std::string plot =
      "{\"soilsate\":\"51\",\"rosestate\":\"5\",\"soiltype\":{\"t\":1,\"n\":\"水地\"},"
      "\"stealflag\":2}";
  EXPECT_EQ(PlotMember(plot, "soilsate"), "\"51\"") << "soilsate keeps its quotes";
  EXPECT_EQ(PlotMember(plot, "rosestate"), "5");
  EXPECT_EQ(PlotMember(plot, "soiltype"), "1");
  EXPECT_EQ(PlotMember(plot, "stealflag"), "2") << "no comma after the last member";
  EXPECT_EQ(PlotMember(plot, "isnofood"), "");
  EXPECT_EQ(PlotMember("{\"gaincount\"", "gaincount"), "");
}

}  // namespace
}  // namespace floravin
