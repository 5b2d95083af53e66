/*
 * Works out a level, the points the next level needs and the percentage reached, from two
 * threshold lists parsed out of text. The lookups scan a list from its start and stop at the first
 * figure above the points, so a list must be in ascending order. The percentage works on the
 * figure alone and needs no list.
 */
#include "gamedata/level_thresholds.h"

#include <cmath>
#include <limits>

#include "text/text_ops.h"

namespace floravin {
namespace {

// Carried as the game's page carries them: one comma-separated text per list.
constexpr std::string_view kExperienceText =
    "100,300,800,1500,2300,3200,4200,5500,7000,8800,10800,12800,15800,18500,21000,23800,26800,"
    "30000,34000,40000,50000,68000,80000,120000,180000,268000,360000,480000,600000,750000";
constexpr std::string_view kCharmText =
    "3,11,21,31,51,81,121,171,231,301,321,351,391,441,501,571,651,751,851,1001,1051,1121,1201,"
    "1301,1401,1501,1651,1781,1881,2001,2101,2201,2501,2801,3001,3301,3601,4001,4501,5001,6001,"
    "7501,8501,10001,20001,50001,100001,150001,220001,300001,400001,500001,600001,700001,800001,"
    "900001,1000001,1200001,1500001";

std::vector<std::int64_t> Figures(std::string_view text) {
  std::vector<std::int64_t> figures;
  for (const std::string& piece : Split(text, ",")) figures.push_back(TextToInt(piece));
  return figures;
}

}  // namespace

const std::vector<std::int64_t>& ExperienceThresholds() {
  // Parsed on the first call only; C++ makes this initialisation safe between threads, and the
  // returned reference stays valid while the program runs.
  static const std::vector<std::int64_t> figures = Figures(kExperienceText);
  return figures;
}

const std::vector<std::int64_t>& CharmThresholds() {
  static const std::vector<std::int64_t> figures = Figures(kCharmText);
  return figures;
}

std::optional<std::int64_t> NextLevelFigure(std::int64_t points,
                                            const std::vector<std::int64_t>& thresholds) {
  for (const std::int64_t figure : thresholds) {
    // Reaching a figure moves on to the next one: 100 experience points give 300, and 750000 or
    // more give none.
    if (points < figure) return figure;
  }
  return std::nullopt;
}

std::int64_t LevelForPoints(std::int64_t points, const std::vector<std::int64_t>& thresholds) {
  std::int64_t level = 0;
  for (const std::int64_t figure : thresholds) {
    // A figure that is reached exactly counts: 99 experience points are level 0, 100 are level 1
    // and 300 are level 2.
    if (points < figure) break;
    ++level;
  }
  return level;
}

std::optional<std::int64_t> PercentOfNextLevel(std::int64_t points, std::int64_t nextFigure) {
  // Rules out a division by zero below; LevelPercentText turns the missing value into its fixed
  // text.
  if (nextFigure <= 0) return std::nullopt;
  const float hundredth = static_cast<float>(nextFigure) / 100.0f;
  const float percent = static_cast<float>(points) / hundredth;
  // Rounds to the nearest whole percent, halves upward: 200 of 300 points is 200 / 3 = 66.67,
  // shown as 67.
  const float rounded = std::floor(percent + 0.5f);
  // Far-off points (a broken answer) are shown at the end of the range, never overflowed.
  constexpr float kLimit = 9.0e18f;
  // Converting a float beyond the 64-bit range is undefined; the limit of 9.0e18 lies just under
  // the largest value, about 9.22e18.
  if (rounded >= kLimit) return static_cast<std::int64_t>(kLimit);
  if (rounded <= -kLimit) return -static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(rounded);
}

std::string LevelPercentText(std::int64_t points, std::int64_t nextFigure) {
  const auto percent = PercentOfNextLevel(points, nextFigure);
  if (!percent) return std::string(kTopLevelPercentText);
  return std::to_string(*percent) + " %";
}

}  // namespace floravin
