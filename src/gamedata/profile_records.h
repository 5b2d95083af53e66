#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/game_records.h"
#include "text/response_document.h"

// Reading the profile answer into game records.
namespace floravin {

// What one profile answer holds.
struct ProfileAnswer {
  // The nine figures the answer held (uin, usernic, is_gamevip, paylevelname, charmlevel,
  // charmtotal, expericelevel, experice, rosemoney); the next-level figures and percentages
  // are left to MergeProfile.
  PlayerProfile figures;
  // Every member whose name holds "vegetablefruit" (what is left of the name is the plant
  // number), in the answer's order.
  std::vector<WarehouseGoods> warehouse;
  // Every member whose name holds "vegetableseed" (what is left is the seed number).
  std::vector<PackageSeeds> seedPackage;
};

// Reads the answer's members; numbers are the whole-number values of the member texts (a
// text without a number counts as 0, fractions are cut off).
ProfileAnswer ReadProfileAnswer(const ResponseDocument& document);

// A warehouse line of count units of plant plantId, named and priced from the plant table (a
// plant the table lacks has its number as name and prices).
WarehouseGoods MakeWarehouseGoods(std::int64_t plantId, std::int64_t count);
// A seed-package line of count seeds of seed seedId, its plant and name from the plant table.
PackageSeeds MakePackageSeeds(std::int64_t seedId, std::int64_t count);

// Lays the figures of an answer over what was known (a figure the answer held replaces the
// known one, an absent one keeps it), then works out the next-level figures (kept when the
// points are past the last one) and both percentages from the result.
void MergeProfile(PlayerProfile& known, const PlayerProfile& answered);

// What a game answer other than the profile's says of the figures: gold, experience and charm
// gained (negative: spent), or the gold now held when the answer says so.
struct FigureChange {
  std::int64_t gold = 0;
  std::int64_t experience = 0;
  std::int64_t charm = 0;
  std::optional<std::int64_t> goldNow;  // replaces the known gold (then gold is not added)
};

// Applies the change to the known figures; a figure not known yet stays unknown (the next
// profile load brings it). The levels rise to what the new points reach (never fall: the
// game's own level stands), and the next-level figures and percentages follow.
void ApplyFigureChange(PlayerProfile& known, const FigureChange& change);

}  // namespace floravin
