/*
 * Carries out the actions of the warehouse and shop controls, which
 * RegisterWarehouseAndShopHandlers binds to an input router. A sale or purchase asks the user
 * first, reads the selected record, passes its id and count as text to SellGoods or BuySeed, and
 * reports the outcome in a message box. The selling handlers then reload the profile, so that the
 * warehouse records catch up with what was sold; buying does not reload it.
 */
#include "handlers/warehouse_shop_handlers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/goods_sale.h"
#include "gamedata/plant_shop_list.h"
#include "gamedata/player_profile.h"
#include "garden/seed_purchase.h"

namespace floravin {
namespace {

// Reads the selection afresh at each call, so two calls around an open dialog may give different
// rows, or none.
std::optional<WarehouseGoods> SelectedGoods(RunContext& session) {
  return ElementAt(session.records.warehouse, session.window.Index(kWarehouseList));
}

std::optional<ShopEntry> SelectedShopEntry(RunContext& session) {
  return ElementAt(session.records.shop, session.window.Index(kShopListControl));
}

// A number as the request carries it; nothing selected gives an empty text.
template <typename Record>
std::string NumberText(const std::optional<Record>& record, std::int64_t Record::*field) {
  // The member pointer lets one helper serve both record types: a count of 12 gives "12", while no
  // record gives "" and not "0".
  return record ? std::to_string((*record).*field) : std::string();
}

}  // namespace

void RefreshWarehouse(RunContext& session) { LoadProfile(session); }

void SellAllGoods(RunContext& session) {
  if (!session.dialogs.AskYesNo("提示: 您确定要出售仓库内所有物品吗?", "全部出售提示")) return;
  // One snapshot: a profile load meanwhile replaces the record, never these goods.
  const std::vector<WarehouseGoods> goods = session.records.warehouse.Get();
  for (const WarehouseGoods& line : goods) {
    // The result is not looked at, so a refused line does not keep the lines after it from being
    // offered.
    SellGoods(session, std::to_string(line.plantId), std::to_string(line.count));
  }
  session.dialogs.Message("提示: 仓库所有物品出售完毕!", "提示");
  LoadProfile(session);
}

void SellSelectedGoods(RunContext& session) {
  std::optional<WarehouseGoods> goods = SelectedGoods(session);
  const auto entered = session.dialogs.AskNumber(
      "您正准备出售: " + (goods ? goods->name : std::string()) + "\r\n请您输入需要出售的数量:",
      "出售数量", NumberText(goods, &WarehouseGoods::count));
  // An empty answer ends the handler before anything is sold or reloaded.
  if (!entered) return;
  // The selection may have moved while the box was open.
  goods = SelectedGoods(session);
  if (SellGoods(session, NumberText(goods, &WarehouseGoods::plantId), *entered)) {
    session.dialogs.Message("提示: 出售成功,详细信息请查看软件下方!", "出售成功");
  } else {
    session.dialogs.Message("提示: 出售失败,详细信息请查看软件下方!", "出售失败", BoxIcon::Warning);
  }
  LoadProfile(session);
}

void ShowChosenShopPlant(RunContext& session) {
  const std::optional<ShopEntry> entry = SelectedShopEntry(session);
  session.window.SetText(kChosenPlantLabel,
                         "当前选择: " + (entry ? entry->name : std::string()) +
                             " 需要等级: " + (entry ? entry->level : std::string()) +
                             " 购买价格: " + NumberText(entry, &ShopEntry::buyPrice));
}

void BuyChosenSeeds(RunContext& session) {
  const auto entered = session.dialogs.AskNumber("请您输入需要购买种子的数量:", "种子数量", "1");
  if (!entered) return;
  // Read after the box closes, so the plant bought is the one selected at that moment, not the one
  // selected when the box opened.
  const std::optional<ShopEntry> entry = SelectedShopEntry(session);
  const std::string name = entry ? entry->name : std::string();
  if (BuySeed(session, NumberText(entry, &ShopEntry::seedId), *entered, name)) {
    session.dialogs.Message("提示: 购买成功,详细信息请查看软件下方!", "购买成功");
  } else {
    session.dialogs.Message("提示: 购买失败,详细信息请查看软件下方!", "购买失败", BoxIcon::Warning);
  }
}

void RegisterWarehouseAndShopHandlers(InputRouter& router) {
  // Adapts a plain handler to the router's two-argument form by dropping the ControlInput, which
  // none of these handlers needs.
  const auto call = [](void (*handler)(RunContext&)) {
    return [handler](RunContext& session, const ControlInput&) { handler(session); };
  };
  router.On(kRefreshWarehouseButton, ControlEvent::Clicked, call(RefreshWarehouse));
  router.On(kSellAllButton, ControlEvent::Clicked, call(SellAllGoods));
  router.On(kSellSelectedButton, ControlEvent::Clicked, call(SellSelectedGoods));
  router.On(kBuySeedButton, ControlEvent::Clicked, call(BuyChosenSeeds));
  router.On(kShopListControl, ControlEvent::ItemChosen, call(ShowChosenShopPlant),
            InputRouter::Runs::AtOnce);
}

}  // namespace floravin
