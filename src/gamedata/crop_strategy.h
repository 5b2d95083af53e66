#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"

// What each plant of the seed shop earns in the user's own garden: gold and experience per
// crop and per hour, for the player's level and gold and for how often the own garden is
// visited. A crop that ripens between two visits waits for the next one, so a crop's cycle is
// its growth time rounded up to whole visits.
namespace floravin {

// What the automatic seed choice goes for.
enum class CropGoal { kGold = 0, kExperience = 1 };

// The player's side of the figures.
struct CropConditions {
  std::int64_t level = 0;         // experience level
  std::int64_t gold = 0;          // gold in hand
  std::int64_t visitMinutes = 0;  // minutes between two visits of the own garden; 0 or less:
                                  // every crop is taken the minute it ripens
};

// Why a plant cannot be sown now, if it cannot.
enum class CropAvailability { kAvailable, kLevelTooLow, kTooExpensive, kWaterOnly };

struct CropFigures {
  std::int64_t plantId = 0;
  std::string name;
  std::int64_t level = 0;         // level the seed needs
  std::int64_t seedPrice = 0;
  std::int64_t growMinutes = 0;   // sowing to ripeness
  std::int64_t visits = 0;        // own-garden visits per crop (0 without a visit interval)
  std::int64_t cycleMinutes = 0;  // growth rounded up to whole visits
  std::int64_t goldPerCrop = 0;   // yield × sell price − seed price
  std::int64_t experiencePerCrop = 0;
  double goldPerHour = 0;         // 0 for a plant that takes no time
  double experiencePerHour = 0;
  CropAvailability availability = CropAvailability::kAvailable;
  bool bestForGold = false;        // the available plant with the most gold per hour
  bool bestForExperience = false;  // the available plant with the most experience per hour
};

// Whether a plant grows only on water plots (the water plants are 700 to 709).
bool IsWaterPlant(std::int64_t plantId);

// Minutes of one crop: growMinutes rounded up to a whole number of visits; growMinutes itself
// when there is no visit interval. Sets visits to that number (0 without an interval).
std::int64_t CycleMinutes(std::int64_t growMinutes, std::int64_t visitMinutes,
                          std::int64_t* visits = nullptr);

// The figures of every shop plant, in shop order, with the best plant for gold and for
// experience marked (among the available ones; the first in shop order wins a tie).
std::vector<CropFigures> ComputeCropFigures(const std::vector<ShopEntry>& shop,
                                            const CropConditions& conditions);

// The available plant with the most gold (or experience) per hour, if any is available.
std::optional<CropFigures> BestCrop(const std::vector<CropFigures>& figures, CropGoal goal);

// The figures as CSV (UTF-8, CR LF line ends, a header line, numbers without grouping,
// per-hour figures with two decimals); a field holding a comma or quote is quoted.
std::string CropFiguresCsv(const std::vector<CropFigures>& figures);

// A per-hour figure as text with one decimal ("8.4").
std::string PerHourText(double perHour);
// The availability as the table shows it: "可种", "等级不足", "金币不足", "只种水地".
std::string_view AvailabilityText(CropAvailability availability);

}  // namespace floravin
