#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The date-times of the garden answers. The server writes its own clock's calendar date and
// time ("2024-05-01 08:00:00") with no time zone, so moments are held as seconds on that
// calendar (counted from 1970-01-01 00:00:00 of it) and only ever compared with each other,
// never with the machine's clock.
namespace floravin {

// "YYYY-MM-DD HH:MM:SS" (blanks between date and time, any number of them, and single-digit
// month, day, hour, minute and second allowed), or the blank-less "YYYY-MM-DDHH:MM:SS" that
// a plot's rosebegintime becomes once its blanks are removed (there the day must have two
// digits, or the day and the hour could not be told apart). None for anything else: other
// characters, a field out of its range, a day the month does not have.
std::optional<std::int64_t> ParseGameDateTime(std::string_view text);

// "YYYY-MM-DD HH:MM:SS", zero-padded.
std::string GameDateTimeText(std::int64_t seconds);

}  // namespace floravin
