#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/world/sqlite_db.h"

// What the daily extras hand out: gold, seeds, harvested goods or experience. An award is
// chosen from a table by a fixed mix of player, day and step, so a day's draws are the same
// however often they are asked for, and every award lands in the world.
namespace floravin::server {

struct DailyAward {
  enum class Kind { kGold, kSeeds, kGoods, kExperience };
  Kind kind = Kind::kGold;
  std::int64_t id = 0;  // seed number or plant number
  std::int64_t amount = 0;

  // "金币 50", "牵牛花种子 x2", "红玫瑰 x1", "经验 20".
  std::string Name() const;
  // Adds the award to the player's goods; false when it could not.
  bool GiveTo(Database& db, std::int64_t uin) const;
};

const std::vector<DailyAward>& ShakeAwards();
const std::vector<DailyAward>& DigAwards();
// The membership gift of a type from 1 to 10.
DailyAward MembershipGift(std::int64_t giftType);

// The award of table for a player on a day ("YYYY-MM-DD") at a step.
const DailyAward& DrawAward(const std::vector<DailyAward>& table, std::int64_t uin,
                            const std::string& day, std::int64_t step);

}  // namespace floravin::server
