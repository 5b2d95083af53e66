/*
 * Writes the profile's figures into the main window's labels and the warehouse and seed package
 * into its lists. Figures that are not known are skipped, so their labels keep the text they had.
 * Lists, in contrast, are rebuilt completely on each call, with one function per record type that
 * turns a record into a row.
 */
#include "gamedata/profile_view.h"

#include <cstdint>
#include <optional>
#include <string>

#include "gamedata/level_thresholds.h"

namespace floravin {
namespace {

void ShowNumber(WindowState& window, std::string_view label,
                const std::optional<std::int64_t>& value) {
  if (value) window.SetText(label, std::to_string(*value));
}

void ShowText(WindowState& window, std::string_view label, const std::optional<std::string>& text) {
  if (text) window.SetText(label, *text);
}

// The top-level mark is tested first because WorkOutLevel stores 0 as the value beside it, which
// would otherwise appear as "0 %". An ordinary value of 50 is shown as "50 %".
void ShowPercent(WindowState& window, std::string_view label,
                 const std::optional<LevelPercent>& percent) {
  if (!percent) return;
  window.SetText(label, percent->topLevel ? std::string(kTopLevelPercentText)
                                          : std::to_string(percent->value) + " %");
}

// The row function's parameter must be the same record type as the vector's, or the template does
// not compile. Clearing comes first, so an empty vector leaves an empty list.
template <typename Record>
void ShowRows(WindowState& window, std::string_view list, const std::vector<Record>& records,
              TableRow (*row)(const Record&)) {
  window.ClearRows(list);
  for (const Record& record : records) window.AppendRow(list, row(record));
}

}  // namespace

void ShowProfile(WindowState& window, const PlayerProfile& profile) {
  ShowNumber(window, kPlayerNumberLabel, profile.number);
  ShowText(window, kNicknameLabel, profile.nickname);
  ShowNumber(window, kBlueDiamondLabel, profile.blueDiamond);
  ShowText(window, kTitleLabel, profile.title);
  ShowNumber(window, kCharmLevelLabel, profile.charmLevel);
  ShowNumber(window, kCharmLabel, profile.charm);
  ShowNumber(window, kExperienceLevelLabel, profile.experienceLevel);
  ShowNumber(window, kExperienceLabel, profile.experience);
  ShowNumber(window, kGoldLabel, profile.gold);
  ShowNumber(window, kNextExperienceLabel, profile.nextExperience);
  ShowPercent(window, kExperiencePercentLabel, profile.experiencePercent);
  ShowNumber(window, kNextCharmLabel, profile.nextCharm);
  ShowPercent(window, kCharmPercentLabel, profile.charmPercent);
}

// The cells are matched to columns by position alone: number, name, count, buying price, selling
// price, total.
TableRow WarehouseRow(const WarehouseGoods& goods) {
  return {std::to_string(goods.plantId),  goods.name,
          std::to_string(goods.count),    std::to_string(goods.buyPrice),
          std::to_string(goods.sellPrice), std::to_string(goods.total)};
}

// Shows the number of the plant the seed grows into; the seed's own number does not appear in the
// row.
TableRow SeedPackageRow(const PackageSeeds& seeds) {
  return {std::to_string(seeds.plantId), seeds.name, std::to_string(seeds.count)};
}

void ShowWarehouse(WindowState& window, const std::vector<WarehouseGoods>& warehouse) {
  ShowRows(window, kWarehouseList, warehouse, WarehouseRow);
}

void ShowSeedPackage(WindowState& window, const std::vector<PackageSeeds>& package) {
  ShowRows(window, kSeedPackageList, package, SeedPackageRow);
}

}  // namespace floravin
