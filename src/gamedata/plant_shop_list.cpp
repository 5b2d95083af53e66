/*
 * Turns the plants sold in the shop into entries and puts them into the records, the shop list and
 * the sowing choice. FillShopList does the whole job, and ShowShop redraws the list from whatever
 * entries it is handed.
 */
#include "gamedata/plant_shop_list.h"

#include <string>

#include "text/text_ops.h"

namespace floravin {

ShopEntry MakeShopEntry(const PlantRecord& plant) {
  ShopEntry entry;
  entry.plantId = TextToInt(plant.plantId);
  entry.seedId = TextToInt(plant.seedId);
  entry.name = plant.name;
  // Stays text while the numbers around it are converted, so a blank in the table's level, as in
  // "4 ", reaches the list.
  entry.level = plant.level;
  entry.buyPrice = TextToInt(plant.buyPrice);
  entry.stageMinutes = plant.stageMinutes;
  entry.experience = TextToInt(plant.experience);
  entry.yield = TextToInt(plant.yield);
  entry.sellPrice = TextToInt(plant.sellPrice);
  entry.charm = TextToInt(plant.charm);
  return entry;
}

TableRow ShopRow(const ShopEntry& entry) {
  return {std::to_string(entry.plantId),    entry.name,
          entry.level,                      std::to_string(entry.buyPrice),
          entry.stageMinutes,               std::to_string(entry.experience),
          std::to_string(entry.yield),      std::to_string(entry.sellPrice),
          std::to_string(entry.charm)};
}

void ShowShop(WindowState& window, const std::vector<ShopEntry>& shop) {
  window.ClearRows(kShopListControl);
  for (const ShopEntry& entry : shop) window.AppendRow(kShopListControl, ShopRow(entry));
}

void FillShopList(GameRecords& records, WindowState& window, const PlantCatalogue& catalogue) {
  std::vector<ShopEntry> shop;
  for (const PlantRecord* plant : catalogue.ShopPlants()) shop.push_back(MakeShopEntry(*plant));
  // Must run before the entries are moved into records.shop below, after which this vector can no
  // longer be relied on.
  for (const ShopEntry& entry : shop) {
    window.AddComboItem(kSowingChoiceControl, {entry.name, entry.plantId});
  }
  records.shop.Set(std::move(shop), [&window](const auto& entries) { ShowShop(window, entries); });
  // With no plants on sale there is no item 0 to select.
  if (!window.ComboItems(kSowingChoiceControl).empty()) window.SetIndex(kSowingChoiceControl, 0);
}

void FillShopList(GameRecords& records, WindowState& window) {
  FillShopList(records, window, CarriedPlantCatalogue());
}

}  // namespace floravin
