/*
 * Puts each text through both CheckedAccountNumber and CheckedCount, which agree on what a number
 * looks like and differ in their upper limit.
 */
#include "base/checked_numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace floravin {
namespace {

struct Case {
  const char* text;
  std::optional<std::int64_t> account;
  std::optional<std::int64_t> count;
};

TEST(CheckedNumbers, DigitsOnlyWithinRange) {
  const std::optional<std::int64_t> no;
  // Counts end at 100000000, account numbers at INT64_MAX. Leading zeros are accepted, so 0010001
  // reads as 10001, but a value of zero is refused however it is written.
  const Case cases[] = {
      {"1", 1, 1},
      {"10001", 10001, 10001},
      {"0010001", 10001, 10001},
      {"100000000", 100000000, 100000000},
      {"100000001", 100000001, no},
      {"2147483648", 2147483648, no},
      {"9223372036854775807", INT64_MAX, no},
      {"9223372036854775808", no, no},
      {"99999999999999999999999", no, no},
      {"0", no, no},
      {"000", no, no},
      {"", no, no},
      {"-5", no, no},
      {"+5", no, no},
      {" 5", no, no},
      {"5 ", no, no},
      {"5\t", no, no},
      {"2.5", no, no},
      {"1e3", no, no},
      {"0x10", no, no},
      {"12abc", no, no},
      {"5&type=21", no, no},
      {"５", no, no},  // a full-width digit is no digit
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckedAccountNumber(c.text), c.account) << '"' << c.text << '"';
    EXPECT_EQ(CheckedCount(c.text), c.count) << '"' << c.text << '"';
  }
  // The explicit length keeps the zero byte in the view; built from the pointer alone it would end
  // there and leave a valid "7".
  EXPECT_EQ(CheckedCount(std::string_view("7\0", 2)), no) << "a zero byte";
}

}  // namespace
}  // namespace floravin
