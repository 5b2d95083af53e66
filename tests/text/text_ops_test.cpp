/*
 * Checks the text helpers on their edge cases: reading a number reports no failure, splitting
 * keeps empty pieces, and trimming leaves line breaks alone.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace floravin {
namespace {

TEST(TextToInt, ReadsLeadingNumberAndCountsOthersAsZero) {
  // A quoted number counts as zero because the quote stands before the digits. A value beyond the
  // 64-bit range is clamped to INT64_MAX instead of wrapping round.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"1200", 1200}, {"  42", 42}, {"-7", -7}, {"4 ", 4}, {"12abc", 12},
      {"", 0},        {"abc", 0},   {"\"5\"", 0}, {"99999999999999999999999", INT64_MAX},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToInt(text), value) << text;
}

TEST(Split, KeepsEmptyPiecesLikeAPlainSplit) {
  // The text ends with the separator, so an empty third piece follows b.
  EXPECT_EQ(Split("a},{b},{", "},{"), (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(Split("abc", ":"), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(Split("", ":"), (std::vector<std::string>{""}));
}

TEST(RemoveAndReplace, ActOnEveryOccurrence) {
  EXPECT_EQ(RemoveAll("vegetablefruit21vegetablefruit", "vegetablefruit"), "21");
  EXPECT_EQ(ReplaceAll("同\\x20学\\x20", "\\x20", " "), "同 学 ");
  EXPECT_EQ(RemoveAll("\"小明\"", "\""), "小明");
}

TEST(TrimBlanks, DropsSpacesAndTabsAtBothEndsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {" \ta b\t ", "a b"}, {"ab", "ab"}, {" \t ", ""}, {"", ""}, {"\r\nx\n", "\r\nx\n"},
  };
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(TrimBlanks(text), trimmed) << text;
}

}  // namespace
}  // namespace floravin
