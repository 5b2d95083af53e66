#pragma once

#include <cstdint>
#include <string>

#include "server/world/garden.h"
#include "server/world/sqlite_db.h"

// The work done on plots: the owner harvests, hoes and sows; friends steal; anyone cares for
// a plant's needs. Each action runs inside the caller's World::Transaction at the moment
// `now`, brings the garden up to that moment first (PrepareGarden), and returns true when
// done. A refused action returns false with the reason, as the game words it, in refusal;
// the caller then rolls the transaction back. Whether thief or carer may visit the garden at
// all (friendship) is the caller's to check.
namespace floravin::server {

// Experience for a hoe, a sowing and each need seen to. A harvest brings the plant's own
// experience and charm (plant_growth.h).
inline constexpr std::int64_t kHoeExperience = 1;
inline constexpr std::int64_t kSowExperience = 2;
inline constexpr std::int64_t kCareExperience = 2;

struct HarvestResult {
  std::int64_t plant = 0;
  std::int64_t count = 0;  // what was left of the crop, now in the warehouse
  std::int64_t experience = 0;
  std::int64_t charm = 0;
  std::int64_t total = 0;  // the owner's warehouse count of the plant afterwards
};

struct StealResult {
  std::int64_t plant = 0;
  std::int64_t count = 0;
};

// A ripe crop into the owner's warehouse; the plot then shows withered until it is hoed.
bool HarvestPlot(Database& db, std::int64_t owner, std::int64_t plotNo, std::int64_t now,
                 std::string& refusal, HarvestResult& result);
// A thief's portion of a ripe crop (ThiefPortion, within ThievesShare) into the thief's
// warehouse; once per thief and crop.
bool StealFromPlot(Database& db, std::int64_t owner, std::int64_t thief, std::int64_t plotNo,
                   std::int64_t now, std::string& refusal, StealResult& result);
// A withered or harvested plot becomes empty.
bool HoePlot(Database& db, std::int64_t owner, std::int64_t plotNo, std::int64_t now,
             std::string& refusal, std::int64_t& experience);
// Sows an empty plot with one seed of the plant from the owner's seed package. Water plots
// take only water plants, other plots only other plants.
bool SowPlot(Database& db, std::int64_t owner, std::int64_t plotNo, std::int64_t plant,
             std::int64_t now, std::string& refusal, std::int64_t& experience);
// Sees to one need of a growing plant; the carer gets the experience.
bool CareForPlot(Database& db, std::int64_t owner, std::int64_t carer, std::int64_t plotNo,
                 Need need, std::int64_t now, std::string& refusal, std::int64_t& experience);

}  // namespace floravin::server
