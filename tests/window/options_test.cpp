/*
 * Pins down how user input held in a WindowState is turned into numbers and text. Each test walks
 * a table of inputs through one window, writing the control and then reading it back through the
 * free functions under test. Two ways of reading a number are covered: a lenient one that always
 * yields some number, and a strict one that may yield none.
 */
#include "window/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace floravin {
namespace {

// Leading blanks and one sign are accepted and reading stops at the first other character, so
// "12ab" gives 12 and "abc" gives 0. The eleven-digit case needs more than 32 bits.
TEST(Options, WholeNumberReadsTheBoxAsTextToIntDoes) {
  const struct {
    const char* text;
    std::int64_t number;
  } cases[] = {
      {"", 0},          {"abc", 0},      {"20", 20},
      {"  7", 7},       {"12ab", 12},    {"-3", -3},
      {"+4", 4},        {"0", 0},        {"99999999999", 99999999999},
  };
  WindowState window;
  for (const auto& c : cases) {
    window.SetText(kFriendIntervalEdit, c.text);
    EXPECT_EQ(WholeNumber(window, kFriendIntervalEdit), c.number) << '"' << c.text << '"';
  }
}

// Strict where WholeNumber is lenient: the entire text must be a positive number that fits in
// int64, so one above INT64_MAX has no number. The text comes back unchanged even then.
TEST(Options, AccountNumberKeepsTheTextAndHasANumberOnlyForAnAccount) {
  const struct {
    const char* text;
    std::optional<std::int64_t> number;
  } cases[] = {
      {"10001", 10001},
      {"9223372036854775807", INT64_MAX},
      {"", std::nullopt},
      {"0", std::nullopt},
      {"-5", std::nullopt},
      {" 10001", std::nullopt},
      {"10001x", std::nullopt},
      {"9223372036854775808", std::nullopt},
  };
  WindowState window;
  for (const auto& c : cases) {
    window.SetText(kWaterTargetEdit, c.text);
    const AccountNumberText read = AccountNumberIn(window, kWaterTargetEdit);
    EXPECT_EQ(read.text, c.text);
    EXPECT_EQ(read.number, c.number) << '"' << c.text << '"';
  }
}

TEST(Options, ChosenItemIsTheSelectedOneOrNothing) {
  WindowState window;
  window.AddComboItem(kWaterPlantChoice, {"不种水生", 0});
  window.AddComboItem(kWaterPlantChoice, {"千屈菜(水)", 700});
  const struct {
    int index;
    std::int64_t value;
    const char* text;
  } cases[] = {{1, 700, "千屈菜(水)"}, {0, 0, "不种水生"}, {-1, 0, ""}, {2, 0, ""}};
  // Index -1 selects nothing and 2 lies just past the two items; both must read as 0 and empty
  // text.
  for (const auto& c : cases) {
    window.SetIndex(kWaterPlantChoice, c.index);
    EXPECT_EQ(ChosenValue(window, kWaterPlantChoice), c.value) << c.index;
    EXPECT_EQ(ChosenText(window, kWaterPlantChoice), c.text) << c.index;
  }
}

}  // namespace
}  // namespace floravin
