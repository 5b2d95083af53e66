#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "text/response_document.h"

// Reading a garden's answer into plot records. The answer holds soilcount, servertime and
// one object per plot, soil1 to soilN; a plot's members are read from the object's text by
// searching their names (the member rule).
namespace floravin {

// The member rule. plotText is a plot object's text with every blank removed. The value of
// member starts len(member) + 2 bytes after the first occurrence of the member's name (past
// its closing quote and the colon; for "soiltype" len + 7, past ":{"t":) and ends before the
// first "," at or after the name. Without a "," after it, the value ends at the first "}"
// after its start (or the end of the text). Every double quote is removed from the value,
// except from "soilsate"'s. Empty when the name does not occur.
std::string PlotMember(std::string_view plotText, std::string_view member);

// The plot numbered plotNo from its object's text (blanks are removed here). serverTime is
// the answer's servertime, as read; the plot's remaining time is counted from it, and from
// nothing else. A growing plot whose sowing time, plant or servertime cannot be read has no
// remaining time.
PlotState ReadPlot(std::int64_t plotNo, std::string_view plotText,
                   std::optional<std::int64_t> serverTime);

// The plots of a garden answer, in order; none when the answer is no garden: not a JSON
// object, or without a soilcount that is a whole number. The plots listed are soil1 up to
// soilcount (at most as many as the answer has members; a negative count lists none).
std::optional<std::vector<PlotState>> ReadGardenAnswer(const ResponseDocument& answer);

}  // namespace floravin
