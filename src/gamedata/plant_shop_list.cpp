#include "gamedata/plant_shop_list.h"

#include "text/text_ops.h"

namespace floravin {

void FillShopList(WindowState& window, const PlantCatalogue& catalogue) {
  for (const PlantRecord* plant : catalogue.ShopPlants()) {
    window.AddComboItem(kSowingChoiceControl, {plant->name, TextToInt(plant->plantId)});
    window.AppendRow(kShopListControl, {plant->plantId, plant->name, plant->level, plant->buyPrice,
                                        plant->stageMinutes, plant->experience, plant->yield,
                                        plant->sellPrice, plant->charm});
  }
  if (!window.ComboItems(kSowingChoiceControl).empty()) window.SetIndex(kSowingChoiceControl, 0);
}

void FillShopList(WindowState& window) { FillShopList(window, CarriedPlantCatalogue()); }

}  // namespace floravin
