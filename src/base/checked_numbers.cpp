/*
 * Reads a digits-only text as a 64-bit number within bounds; an empty text, a sign, a blank or any
 * other character gives no value, while leading zeros are accepted.
 */
#include "base/checked_numbers.h"

#include <limits>

namespace floravin {
namespace {

// The value of a text of digits only, when it is at most limit.
std::optional<std::int64_t> DigitsUpTo(std::string_view text, std::int64_t limit) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Checked before multiplying, which could overflow near the 64-bit maximum. With limit 25 and
    // value 2, digit 5 passes as (25 - 5) / 10 = 2, while digit 6 gives 1 and is refused.
    if (value > (limit - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::int64_t> InRange(std::string_view text, std::int64_t low, std::int64_t high) {
  const auto value = DigitsUpTo(text, high);
  // DigitsUpTo accepts "0"; the lower bound of 1 used by both callers turns it away.
  if (!value || *value < low) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> CheckedAccountNumber(std::string_view text) {
  return InRange(text, 1, std::numeric_limits<std::int64_t>::max());
}

std::optional<std::int64_t> CheckedCount(std::string_view text) {
  return InRange(text, 1, kMaxRequestCount);
}

}  // namespace floravin
