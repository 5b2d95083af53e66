/*
 * Parses the plant table text into records and answers lookups by plant number or seed number.
 * FromText reads the lines, appends three records of its own and only then builds the two indexes.
 * These hold positions in records_ rather than pointers, so they still fit after the catalogue is
 * copied or moved. Find turns a position into a pointer into records_, which must not outlive the
 * catalogue. The free functions at the end go through Lookup on one shared catalogue.
 */
#include "gamedata/plant_catalogue.h"

#include <array>

#include "resources/carried_data.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

// The order here is the column order of the table: ParseLine stores the i-th part through the i-th
// pointer. Since all the members are strings, two swapped entries would compile and silently mix
// up the columns.
std::array<std::string*, PlantRecord::kFieldCount> Fields(PlantRecord& r) {
  return {&r.plantId, &r.seedId,    &r.name,       &r.shopFlag, &r.field5,
          &r.charm,   &r.sellPrice, &r.buyPrice,   &r.field9,   &r.stageMinutes,
          &r.yield,   &r.field12,   &r.experience, &r.level};
}

PlantRecord FixedPlotRecord(std::string plantId, std::string name) {
  PlantRecord r;
  // The seed number becomes "0" too, so both fixed records share it. Of the two, a search for seed
  // "0" can only reach the withered plot, which is added first.
  for (std::string* field : Fields(r)) *field = "0";
  r.plantId = std::move(plantId);
  r.name = std::move(name);
  r.shopFlag = "2";
  return r;
}

PlantRecord ParseLine(std::string_view line) {
  PlantRecord record;
  // The key before the first "=" is not used; the fields run up to a second "=" if any.
  const auto equals = line.find('=');
  // A line without "=" still gives a record, with every field empty, so FromText adds exactly one
  // record per line.
  if (equals == std::string_view::npos) return record;
  std::string_view body = line.substr(equals + 1);
  // Without a second "=", find gives npos and substr keeps the whole body. "k=1|2=x" leaves "1|2".
  body = body.substr(0, body.find('='));
  const auto parts = Split(body, "|");
  const auto fields = Fields(record);
  for (std::size_t i = 0; i < fields.size() && i < parts.size(); ++i) *fields[i] = parts[i];
  return record;
}

}  // namespace

std::string PlantRecord::RipenMinutes() const {
  const auto parts = Split(stageMinutes, ",");
  return parts.size() < 4 ? std::string("0") : parts[3];
}

PlantCatalogue PlantCatalogue::FromText(std::string_view text) {
  PlantCatalogue catalogue;
  const auto lines = Split(text, "\r\n");
  // Leaves room for the three records added after the table's own lines.
  catalogue.records_.reserve(lines.size() + 3);
  for (const auto& line : lines) catalogue.records_.push_back(ParseLine(line));
  catalogue.records_.emplace_back();  // blank record: what an empty plant number finds
  catalogue.records_.push_back(FixedPlotRecord("50", "枯萎"));
  catalogue.records_.push_back(FixedPlotRecord("51", "空地"));
  // Indexing comes last so that the three added records can be found as well; a record appended
  // after this point would be missing from both indexes.
  catalogue.byPlantId_ = IndexBy(catalogue.records_, &PlantRecord::plantId);
  catalogue.bySeedId_ = IndexBy(catalogue.records_, &PlantRecord::seedId);
  return catalogue;
}

PlantCatalogue::FirstIndex PlantCatalogue::IndexBy(const std::vector<PlantRecord>& records,
                                                   std::string PlantRecord::*field) {
  FirstIndex index;
  // emplace leaves a key that is already present alone, so a table row numbered 50 would hide the
  // fixed withered-plot record.
  for (std::size_t i = 0; i < records.size(); ++i) index.emplace(records[i].*field, i);  // first wins
  return index;
}

const PlantRecord* PlantCatalogue::Find(const FirstIndex& index, std::string_view key) const {
  const auto found = index.find(key);
  return found == index.end() ? nullptr : &records_[found->second];
}

const PlantRecord* PlantCatalogue::FindByPlantId(std::string_view key) const {
  return Find(byPlantId_, key);
}

const PlantRecord* PlantCatalogue::FindBySeedId(std::string_view key) const {
  return Find(bySeedId_, key);
}

// The pointers lead into records_ and are valid only while this catalogue exists.
std::vector<const PlantRecord*> PlantCatalogue::ShopPlants() const {
  std::vector<const PlantRecord*> plants;
  for (const auto& r : records_)
    if (r.SoldInShop()) plants.push_back(&r);
  return plants;
}

// A miss looks like an ordinary result: if no record has plant number 999, asking for its name or
// its price gives "999" either way. Callers that must tell a miss from a hit need the Find
// methods, which return null.
std::string PlantCatalogue::Lookup(std::string_view key, int field, int mode) const {
  if (mode == PlantMatch::kByPlantId) {
    const PlantRecord* r = FindByPlantId(key);
    if (r == nullptr) return std::string(key);
    switch (field) {
      case PlantField::kName:
        return r->name;
      case PlantField::kOtherId:
        return r->seedId;
      case PlantField::kBuyPrice:
        return r->buyPrice;
      case PlantField::kSellPrice:
        return r->sellPrice;
      case PlantField::kRipenMinutes:
        return r->RipenMinutes();
      default:
        return std::string(key);
    }
  }
  if (mode == PlantMatch::kBySeedId) {
    const PlantRecord* r = FindBySeedId(key);
    if (r == nullptr) return std::string(key);
    switch (field) {
      case PlantField::kName:
        return r->name;
      case PlantField::kOtherId:
        return r->plantId;
      // Prices and ripening time end up here, so asking for a price by seed number yields the seed
      // number itself.
      default:
        return std::string(key);
    }
  }
  return std::string(key);
}

PlantCatalogue LoadPlantCatalogue() { return PlantCatalogue::FromText(CarriedPlantTable()); }

const PlantCatalogue& CarriedPlantCatalogue() {
  // Lives until the program ends, so record pointers obtained from it can be kept, unlike those
  // from a temporary LoadPlantCatalogue result.
  static const PlantCatalogue catalogue = LoadPlantCatalogue();
  return catalogue;
}

std::string PlantName(std::string_view plantId) {
  return CarriedPlantCatalogue().Lookup(plantId, PlantField::kName);
}

std::string SeedOfPlant(std::string_view plantId) {
  return CarriedPlantCatalogue().Lookup(plantId, PlantField::kOtherId);
}

std::string PlantBuyPrice(std::string_view plantId) {
  return CarriedPlantCatalogue().Lookup(plantId, PlantField::kBuyPrice);
}

std::string PlantSellPrice(std::string_view plantId) {
  return CarriedPlantCatalogue().Lookup(plantId, PlantField::kSellPrice);
}

std::string PlantRipenMinutes(std::string_view plantId) {
  return CarriedPlantCatalogue().Lookup(plantId, PlantField::kRipenMinutes);
}

std::string SeedName(std::string_view seedId) {
  return CarriedPlantCatalogue().Lookup(seedId, PlantField::kName, PlantMatch::kBySeedId);
}

std::string PlantOfSeed(std::string_view seedId) {
  return CarriedPlantCatalogue().Lookup(seedId, PlantField::kOtherId, PlantMatch::kBySeedId);
}

}  // namespace floravin
