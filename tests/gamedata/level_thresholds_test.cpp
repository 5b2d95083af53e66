/*
 * Checks the experience and charm tables and the helpers that turn a point total into the next
 * figure, a level and a percentage text. The tables are tested for size, ends and order, and the
 * helper tests then build on those same figures.
 */
#include "gamedata/level_thresholds.h"

#include <gtest/gtest.h>

namespace floravin {
namespace {

TEST(LevelThresholds, CarryTheGameFigures) {
  ASSERT_EQ(ExperienceThresholds().size(), 30u);
  EXPECT_EQ(ExperienceThresholds().front(), 100);
  EXPECT_EQ(ExperienceThresholds().back(), 750000);
  ASSERT_EQ(CharmThresholds().size(), 59u);
  EXPECT_EQ(CharmThresholds().front(), 3);
  EXPECT_EQ(CharmThresholds().back(), 1500001);
  // Strict ascent also rules out duplicates, so no two levels share a figure.
  for (const auto* list : {&ExperienceThresholds(), &CharmThresholds()}) {
    for (std::size_t i = 1; i < list->size(); ++i) EXPECT_LT((*list)[i - 1], (*list)[i]);
  }
}

TEST(NextLevelFigure, IsTheFirstFigureStrictlyAbove) {
  struct Case {
    std::int64_t points;
    std::optional<std::int64_t> next;
  };
  // A total equal to a figure has already reached it, so 100 gives 300. From 750000 on nothing
  // lies above, and the result is an empty optional.
  const Case experience[] = {{-5, 100},  {0, 100},         {99, 100},    {100, 300},
                             {300, 800}, {749999, 750000}, {750000, {}}, {9000000000, {}}};
  for (const auto& c : experience) {
    EXPECT_EQ(NextLevelFigure(c.points, ExperienceThresholds()), c.next) << c.points;
  }
  EXPECT_EQ(NextLevelFigure(3, CharmThresholds()), 11);
  EXPECT_EQ(NextLevelFigure(1500001, CharmThresholds()), std::nullopt);
}

TEST(LevelForPoints, CountsTheFiguresReached) {
  EXPECT_EQ(LevelForPoints(0, ExperienceThresholds()), 0);
  EXPECT_EQ(LevelForPoints(99, ExperienceThresholds()), 0);
  EXPECT_EQ(LevelForPoints(100, ExperienceThresholds()), 1);
  EXPECT_EQ(LevelForPoints(750000, ExperienceThresholds()), 30);
  EXPECT_EQ(LevelForPoints(2, CharmThresholds()), 0);
  EXPECT_EQ(LevelForPoints(3, CharmThresholds()), 1);
}

TEST(LevelPercentText, RoundsHalvesUpwardInSinglePrecision) {
  struct Case {
    std::int64_t points;
    std::int64_t next;
    const char* text;
  };
  // Both 1 of 200 and 5 of 1000 come to 0.5 and show as 1 %. A next figure of zero or less gives
  // the top-level text, so nothing is divided by it. The last number is 9000000000000000000
  // rounded to the nearest single-precision value.
  const Case cases[] = {
      {150, 300, "50 %"},
      {1, 3, "33 %"},
      {2, 3, "67 %"},
      {0, 100, "0 %"},
      {1, 200, "1 %"},
      {99, 100, "99 %"},
      {5, 1000, "1 %"},
      {750000, 750000, "100 %"},
      {0, 0, "满级"},
      {800, 0, "满级"},
      {5, -3, "满级"},
      {9000000000000000000, 1, "9000000202358128640 %"},  // a broken answer: held, not overflowed
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LevelPercentText(c.points, c.next), c.text) << c.points << " of " << c.next;
  }
}

}  // namespace
}  // namespace floravin
