/*
 * Builds GardenOwner values from the profile record. While the own number is unknown, no number
 * counts as own, because an empty optional equals no value.
 */
#include "garden/garden_owner.h"

namespace floravin {

GardenOwner GardenOwnerOf(const RunContext& session, std::int64_t number, std::string_view name) {
  const auto own = session.records.profile.Read([](const PlayerProfile& p) { return p.number; });
  return {number, std::string(name), own == number};
}

GardenOwner OwnGardenOwner(const RunContext& session) {
  return session.records.profile.Read([](const PlayerProfile& p) {
    return GardenOwner{p.number.value_or(0), p.nickname.value_or(""), true};
  });
}

}  // namespace floravin
