#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "server/world/sqlite_db.h"
#include "server/world/world.h"

// A player's goods in the world: gold, the warehouse of harvested goods (by plant number),
// the seed package (by seed number), and the per-day counters of the daily extras. The
// Database functions run inside a caller's World::Transaction or World::Read; the World
// functions run in one of their own.
namespace floravin::server {

struct GoodsLine {
  std::int64_t id = 0;  // plant number (warehouse) or seed number (seed package)
  std::int64_t count = 0;
  friend bool operator==(const GoodsLine&, const GoodsLine&) = default;
};

// Lines with a count above 0, by number.
std::vector<GoodsLine> WarehouseLines(const Database& db, std::int64_t uin);
std::vector<GoodsLine> SeedLines(const Database& db, std::int64_t uin);
std::int64_t WarehouseCount(const Database& db, std::int64_t uin, std::int64_t plant);
std::int64_t SeedCount(const Database& db, std::int64_t uin, std::int64_t seed);

// Adds delta (which may be negative) to a count. False, changing nothing, when the result
// would be below 0 or out of range.
bool AddToWarehouse(Database& db, std::int64_t uin, std::int64_t plant, std::int64_t delta);
bool AddSeeds(Database& db, std::int64_t uin, std::int64_t seed, std::int64_t delta);
// The account's gold and charm; false when there is no such account or the result would be
// below 0 or out of range.
bool AddGold(Database& db, std::int64_t uin, std::int64_t delta);
bool AddCharm(Database& db, std::int64_t uin, std::int64_t delta);
bool AddExperience(Database& db, std::int64_t uin, std::int64_t delta);

// What a new player finds: a few seeds and a little of the first harvest.
void GiveStartingGoods(Database& db, std::int64_t uin);

// The server's day on its own clock, "YYYY-MM-DD": daily limits count per player and day.
std::string ServerDay(const Clock& clock);
std::int64_t DailyCount(const Database& db, std::int64_t uin, const std::string& day,
                        const std::string& counter);
bool AddDailyCount(Database& db, std::int64_t uin, const std::string& day,
                   const std::string& counter, std::int64_t delta = 1);

// For tests and tools: whole reads and exact settings, each in a transaction of its own.
std::vector<GoodsLine> WarehouseOf(World& world, std::int64_t uin);
std::vector<GoodsLine> SeedsOf(World& world, std::int64_t uin);
bool SetWarehouseCount(World& world, std::int64_t uin, std::int64_t plant, std::int64_t count);
bool SetSeedCount(World& world, std::int64_t uin, std::int64_t seed, std::int64_t count);
// Empties the warehouse and the seed package.
bool ClearGoods(World& world, std::int64_t uin);

}  // namespace floravin::server
