#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Numbers that come from outside the program (edit boxes, the settings file, the command
// line) are checked here before they go into a request body: a widget's validator is only the
// first guard, and a settings file can hold anything. A checked number is digits only (no
// sign, blank, point or other character; leading zeros allowed) and within its range; the
// request then carries the number's plain decimal text.
namespace floravin {

// The largest count of goods or seeds one request may carry: far more than a warehouse ever
// holds or a player could pay for, and well inside the game's 32-bit counts.
inline constexpr std::int64_t kMaxRequestCount = 100'000'000;

// An account number: 1 to 2^63 - 1. None for anything else.
std::optional<std::int64_t> CheckedAccountNumber(std::string_view text);

// A count of goods or seeds: 1 to kMaxRequestCount. None for anything else.
std::optional<std::int64_t> CheckedCount(std::string_view text);

}  // namespace floravin
