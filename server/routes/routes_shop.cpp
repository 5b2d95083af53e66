// Selling harvested goods from the warehouse for gold, and buying seeds from the seed shop.
#include <string>

#include "gamedata/level_thresholds.h"
#include "gamedata/plant_catalogue.h"
#include "server/routes/feature_routes.h"
#include "server/world/player_goods.h"
#include "server/routes/world_change.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

// The checks run from cheap to costly and all come before the first write, so a refusal has
// nothing to undo. The count held, the goods and the gold are handled in one transaction, so two
// sales cannot both spend the same stock.
Answer Sell(GameCall& call) {
  const auto plant = call.form.Int("type");
  const auto count = call.form.Int("count");
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    if (!count || *count <= 0) {
      refusal = "出售数量不正确";
      return false;
    }
    // A missing type counts as nothing held and ends in the refusal below, which is why *plant can
    // be read without a test further down.
    const std::int64_t held = plant ? WarehouseCount(db, call.uin, *plant) : 0;
    if (held <= 0) {
      refusal = "仓库中没有这种物品";
      return false;
    }
    if (held < *count) {
      refusal = "仓库中的数量不足,只有 " + std::to_string(held) + " 件";
      return false;
    }
    const PlantRecord* record = CarriedPlantCatalogue().FindByPlantId(std::to_string(*plant));
    std::int64_t gold = 0;
    // The product is checked because count comes from the form: a wrapped result could book a
    // wrong or negative sum. An overflow is answered like a plant the catalogue does not know.
    if (record == nullptr || __builtin_mul_overflow(TextToInt(record->sellPrice), *count, &gold)) {
      refusal = "这种物品不能出售";
      return false;
    }
    // If either step fails, refusal stays empty: ChangeWorld gives its general text and the goods
    // and gold stay as they were.
    if (!AddToWarehouse(db, call.uin, *plant, -*count) || !AddGold(db, call.uin, gold)) {
      return false;
    }
    // Read after AddGold, so that rosemoney is the balance with the sale included.
    const auto account = call.server.world.FindAccount(call.uin);
    answer.Number("rosemoneyadd", gold).Number("rosemoney", account ? account->rosemoney : 0);
    return true;
  });
}

Answer Buy(GameCall& call) {
  const auto seed = call.form.Int("type");
  const auto count = call.form.Int("count");
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    const PlantRecord* record =
        seed ? CarriedPlantCatalogue().FindBySeedId(std::to_string(*seed)) : nullptr;
    if (record == nullptr || !record->SoldInShop()) {
      refusal = "商店没有出售这种种子";
      return false;
    }
    if (!count || *count <= 0) {
      refusal = "购买数量不正确";
      return false;
    }
    const auto account = call.server.world.FindAccount(call.uin);
    // No reason is set here, so the player sees the general refusal.
    if (!account) return false;
    const std::int64_t needed = TextToInt(record->level);
    const std::int64_t level = LevelForPoints(account->experice, ExperienceThresholds());
    if (level < needed) {
      refusal = record->name + "种子需要达到等级 " + std::to_string(needed) +
                " 才能购买,您当前的等级为 " + std::to_string(level);
      return false;
    }
    std::int64_t price = 0;
    // An overflowing price counts as too dear, and || keeps the unusable product from being
    // compared. At 30 gold each, 5 seeds cost 150: a balance of 150 passes, 149 is refused.
    const bool tooDear = __builtin_mul_overflow(TextToInt(record->buyPrice), *count, &price) ||
                         price > account->rosemoney;
    if (tooDear) {
      refusal = "金币不足,您当前的金币数量为 " + std::to_string(account->rosemoney);
      return false;
    }
    if (!AddGold(db, call.uin, -price) || !AddSeeds(db, call.uin, *seed, *count)) return false;
    // account was read before the charge, so the price is taken off here to give the new balance.
    answer.Number("rosemoneyuse", price).Number("rosemoneyleft", account->rosemoney - price);
    return true;
  });
}

}  // namespace

void RegisterShopRoutes(RouteRegistry& routes) {
  routes.Game("/cgi-bin/rosary0907_sale_vegetable", Sell);
  routes.Game("/cgi-bin/rosary0908_rosemoney_buy_seed", Buy);
}

}  // namespace floravin::server
