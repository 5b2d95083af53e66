#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/string_map.h"

// The program's table of the game's plants. The game names plants only by number; the table
// turns a plant or seed number into a name, the other number, prices or the minutes from
// sowing to ripeness, and lists what the seed shop sells.
namespace floravin {

// One plant: 14 text fields, kept exactly as the table holds them (numbers as decimal text,
// blanks included).
struct PlantRecord {
  std::string plantId;       // the game's plant type number ("rosetype")
  std::string seedId;        // the number of the plant's seed
  std::string name;          // Chinese name
  std::string shopFlag;      // "1": sold in the seed shop; "2": not sold
  std::string field5;        // always "1"; not read
  std::string charm;         // charm value
  std::string sellPrice;     // gold for one harvested unit
  std::string buyPrice;      // gold for one seed; "0" when the shop does not sell it
  std::string field9;        // not read
  std::string stageMinutes;  // four cumulative minute marks "a,b,c,d"; d is the time to ripeness
  std::string yield;         // harvest size
  std::string field12;       // not read
  std::string experience;    // experience for sowing
  std::string level;         // player level needed to buy the seed ("4 " keeps its blank)

  static constexpr std::size_t kFieldCount = 14;

  bool SoldInShop() const { return shopFlag == "1"; }
  // The fourth part of stageMinutes, or "0" when it has fewer than four parts.
  std::string RipenMinutes() const;
  friend bool operator==(const PlantRecord&, const PlantRecord&) = default;
};

// Field selectors of PlantCatalogue::Lookup.
struct PlantField {
  static constexpr int kName = 0;
  // By plant number the seed number; by seed number the plant number.
  static constexpr int kOtherId = 1;
  static constexpr int kBuyPrice = 2;      // by plant number only
  static constexpr int kSellPrice = 3;     // by plant number only
  static constexpr int kRipenMinutes = 4;  // by plant number only
};

// Match modes of PlantCatalogue::Lookup.
struct PlantMatch {
  static constexpr int kByPlantId = 0;
  static constexpr int kBySeedId = 1;
};

// The table in its fixed order: the carried rows, then a blank record, then the withered-plot
// record (plant 50, "枯萎") and the empty-plot record (plant 51, "空地"). Read-only once built.
class PlantCatalogue {
 public:
  // Builds the catalogue from table text: lines separated by CR LF, each "<key>=" followed by
  // fields separated by "|". Missing fields stay empty; extra fields are ignored.
  static PlantCatalogue FromText(std::string_view text);

  const std::vector<PlantRecord>& Records() const { return records_; }

  // The first record whose plant number (or seed number) is exactly key, or null.
  const PlantRecord* FindByPlantId(std::string_view key) const;
  const PlantRecord* FindBySeedId(std::string_view key) const;

  // The records sold in the seed shop, in table order.
  std::vector<const PlantRecord*> ShopPlants() const;

  // One field of the first record whose plant number (mode kByPlantId) or seed number (mode
  // kBySeedId) equals key byte for byte. The key comes back unchanged when nothing matches,
  // the mode is unknown, or the field is not served in that mode.
  std::string Lookup(std::string_view key, int field = PlantField::kName,
                     int mode = PlantMatch::kByPlantId) const;

 private:
  // Index of the first record of each plant (seed) number, for the lookups a garden read
  // makes per plot.
  using FirstIndex = StringMap<std::size_t>;
  static FirstIndex IndexBy(const std::vector<PlantRecord>& records,
                            std::string PlantRecord::*field);
  const PlantRecord* Find(const FirstIndex& index, std::string_view key) const;

  std::vector<PlantRecord> records_;
  FirstIndex byPlantId_, bySeedId_;
};

// A new catalogue built from the table carried inside the program.
PlantCatalogue LoadPlantCatalogue();

// The catalogue of the carried table, built on first use (thread-safe) and shared read-only.
const PlantCatalogue& CarriedPlantCatalogue();

// Fields of the carried catalogue. Each gives its key back unchanged when no record matches.
// By plant number:
std::string PlantName(std::string_view plantId);
std::string SeedOfPlant(std::string_view plantId);  // the plant's seed number
std::string PlantBuyPrice(std::string_view plantId);
std::string PlantSellPrice(std::string_view plantId);
std::string PlantRipenMinutes(std::string_view plantId);
// By seed number:
std::string SeedName(std::string_view seedId);
std::string PlantOfSeed(std::string_view seedId);  // the plant number the seed grows into

}  // namespace floravin
