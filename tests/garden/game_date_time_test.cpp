#include "garden/game_date_time.h"

#include <gtest/gtest.h>

namespace floravin {
namespace {

// 2024-05-01 08:00:00 on the game's calendar, counted from 1970-01-01 00:00:00.
constexpr std::int64_t kMay1At8 = 1714550400;

TEST(GameDateTime, ReadsBothFormsTheAnswersUse) {
  const struct {
    const char* text;
    std::int64_t seconds;
  } cases[] = {
      {"2024-05-01 08:00:00", kMay1At8},
      {"2024-05-0108:00:00", kMay1At8},  // a plot's time once its blanks are removed
      {"2024-05-018:00:00", kMay1At8},  // day 0 does not exist: the 1st at 8
      {"2024-05-128:00:00", 1715500800},  // hour 28 does not exist: the 12th at 8
      {"2024-5-1 8:0:0", kMay1At8},
      {"2024-05-01   08:00:00", kMay1At8},
      {"2024-02-29 23:59:59", 1709251199},
      {"1970-01-01 00:00:00", 0},
      {"1969-12-31 23:59:59", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseGameDateTime(c.text), c.seconds) << c.text;
  }
}

TEST(GameDateTime, AnythingElseGivesNoTime) {
  for (const char* text : {"", "昨天", "2024-05-01", "08:00:00", "2024-05-01 08:00",
                           "2024-5-18:0:0", "2023-02-29 08:00:00", "2024-13-01 08:00:00",
                           // blank-less, the 1st at 18 or the 11th at 8: never guessed
                           "2024-05-118:00:00",
                           "2024-04-31 08:00:00", "2024-05-01 24:00:00", "2024-05-01 08:60:00",
                           "2024-05-01 08:00:60", "2024-05-01 08:00:00x", " 2024-05-01 08:00:00",
                           "2024/05/01 08:00:00", "24-05-01 08:00:00", "2024-05-01T08:00:00"}) {
    EXPECT_EQ(ParseGameDateTime(text), std::nullopt) << text;
  }
}

TEST(GameDateTime, WritesZeroPaddedText) {
  EXPECT_EQ(GameDateTimeText(kMay1At8 + 10 * 3600 + 5), "2024-05-01 18:00:05");
  EXPECT_EQ(GameDateTimeText(1709251199), "2024-02-29 23:59:59");
  EXPECT_EQ(GameDateTimeText(-1), "1969-12-31 23:59:59");
}

}  // namespace
}  // namespace floravin
