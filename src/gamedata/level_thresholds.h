#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The points at which the player's experience and charm levels go up. The server sends the
// levels themselves; the program uses these lists for the next-level figure and percentage
// shown beside the points.
namespace floravin {

// 30 figures: the experience needed for levels 1 to 30.
const std::vector<std::int64_t>& ExperienceThresholds();
// 59 figures: the charm needed for charm levels 1 to 59.
const std::vector<std::int64_t>& CharmThresholds();

// The first figure strictly above points; none when points are at or above the last one.
std::optional<std::int64_t> NextLevelFigure(std::int64_t points,
                                            const std::vector<std::int64_t>& thresholds);

// How many figures points have reached (a figure equal to the points counts as reached):
// the level that belongs to the points.
std::int64_t LevelForPoints(std::int64_t points, const std::vector<std::int64_t>& thresholds);

// The text shown when no next-level figure is known (the points are past the last one).
inline constexpr std::string_view kTopLevelPercentText = "满级";

// points as a whole percentage of nextFigure, as LevelPercentText computes it; none when
// nextFigure is 0 or less.
std::optional<std::int64_t> PercentOfNextLevel(std::int64_t points, std::int64_t nextFigure);

// points as a percentage of nextFigure, computed in single precision as the game's page does
// (nextFigure / 100 first, then points divided by it), halves rounded upward, followed by
// " %": 150 of 300 gives "50 %", 1 of 3 gives "33 %". A nextFigure of 0 or less has no
// percentage and gives kTopLevelPercentText.
std::string LevelPercentText(std::int64_t points, std::int64_t nextFigure);

}  // namespace floravin
