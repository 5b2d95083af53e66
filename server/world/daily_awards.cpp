/*
 * Describes awards as plain values and turns them into text or into changes of a player's goods. A
 * caller picks one with DrawAward or MembershipGift, then shows Name and books it with GiveTo.
 * Nothing here records that an award was handed out, so each call of GiveTo adds it again.
 */
#include "server/world/daily_awards.h"

#include "gamedata/plant_catalogue.h"
#include "server/world/player_goods.h"

namespace floravin::server {

using Kind = DailyAward::Kind;

std::string DailyAward::Name() const {
  const std::string n = std::to_string(amount);
  switch (kind) {
    case Kind::kGold:
      return "金币 " + n;
    case Kind::kSeeds:
      return SeedName(std::to_string(id)) + "种子 x" +
             n;
    case Kind::kGoods:
      return PlantName(std::to_string(id)) + " x" + n;
    case Kind::kExperience:
      return "经验 " + n;
  }
  return {};
}

// Must run inside the caller's transaction if the award is to stand or fall with other changes. id
// matters only for seeds and goods.
bool DailyAward::GiveTo(Database& db, std::int64_t uin) const {
  switch (kind) {
    case Kind::kGold:
      return AddGold(db, uin, amount);
    case Kind::kSeeds:
      return AddSeeds(db, uin, id, amount);
    case Kind::kGoods:
      return AddToWarehouse(db, uin, id, amount);
    case Kind::kExperience:
      return AddExperience(db, uin, amount);
  }
  return false;
}

// The position in the table is what DrawAward picks, so adding or reordering entries changes the
// draws of days already begun. Repeated kinds raise their share: gold is 3 of 8 here.
const std::vector<DailyAward>& ShakeAwards() {
  static const std::vector<DailyAward> table = {
      {Kind::kGold, 0, 50},   {Kind::kGold, 0, 100}, {Kind::kSeeds, 116, 2},
      {Kind::kSeeds, 117, 1}, {Kind::kGoods, 21, 1}, {Kind::kExperience, 0, 20},
      {Kind::kGold, 0, 200},  {Kind::kGoods, 36, 2},
  };
  return table;
}

const std::vector<DailyAward>& DigAwards() {
  static const std::vector<DailyAward> table = {
      {Kind::kGold, 0, 300},      {Kind::kSeeds, 118, 1}, {Kind::kGoods, 22, 1},
      {Kind::kExperience, 0, 50}, {Kind::kGold, 0, 150},
  };
  return table;
}

// Type 3 gives 300 gold; type 4 gives two seeds of number 118.
DailyAward MembershipGift(std::int64_t giftType) {
  // Odd gifts are gold, even ones seeds of the shop flowers in turn.
  if (giftType % 2 == 1) return {Kind::kGold, 0, 100 * giftType};
  return {Kind::kSeeds, 116 + giftType / 2, 2};
}

// The table must not be empty, as its size is the divisor. The result refers into the table, which
// must outlive it; the static tables above do.
const DailyAward& DrawAward(const std::vector<DailyAward>& table, std::int64_t uin,
                            const std::string& day, std::int64_t step) {
  std::uint64_t mix = 1469598103934665603ull;  // FNV-1a over the three parts
  const auto add = [&mix](std::string_view part) {
    for (const char c : part) {
      // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
      // change the hash.
      mix ^= static_cast<unsigned char>(c);
      mix *= 1099511628211ull;
    }
  };
  add(std::to_string(uin));
  add(day);
  add(std::to_string(step));
  return table[mix % table.size()];
}

}  // namespace floravin::server
