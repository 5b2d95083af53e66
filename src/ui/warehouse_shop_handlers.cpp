/*
 * Serves the clicks and choices of the shop page. The sale and purchase handlers take their row's
 * cells from the window state, pass them to SellGoods or BuySeed and report in a dialog. Both
 * sales end with LoadProfile, the same call the refresh button makes; a purchase does not.
 */
#include "ui/warehouse_shop_handlers.h"

#include <string>

#include "gamedata/goods_sale.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/plant_shop_list.h"
#include "gamedata/player_profile.h"
#include "garden/seed_purchase.h"

namespace floravin {

void RefreshWarehouse(Session& session) { LoadProfile(session); }

void SellAllGoods(Session& session) {
  if (!session.dialogs.AskYesNo("提示: 您确定要出售仓库内所有物品吗?", "全部出售提示")) return;
  const int rows = session.window.RowCount(kWarehouseList);
  for (int row = 0; row < rows; ++row) {
    // Column 2 is the quantity SellSelectedGoods offers as its default, so here each row goes in
    // full. The result is not looked at: a refused row does not stop the rows after it.
    SellGoods(session, session.window.Cell(kWarehouseList, row, 0),
              session.window.Cell(kWarehouseList, row, 2));
  }
  session.dialogs.Message("提示: 仓库所有物品出售完毕!", "提示");
  LoadProfile(session);
}

void SellSelectedGoods(Session& session) {
  WindowState& window = session.window;
  int row = window.Index(kWarehouseList);
  const auto entered = session.dialogs.AskNumber(
      "您正准备出售: " + window.Cell(kWarehouseList, row, 1) + "\r\n请您输入需要出售的数量:",
      "出售数量", window.Cell(kWarehouseList, row, 2));
  if (!entered) return;
  // The selection can move while the dialog is open, so the row sold is the one selected when it
  // closes.
  row = window.Index(kWarehouseList);
  if (SellGoods(session, window.Cell(kWarehouseList, row, 0), *entered)) {
    session.dialogs.Message("提示: 出售成功,详细信息请查看软件下方!", "出售成功");
  } else {
    session.dialogs.Message("提示: 出售失败,详细信息请查看软件下方!", "出售失败", BoxIcon::Warning);
  }
  LoadProfile(session);
}

void ShowChosenShopPlant(Session& session) {
  WindowState& window = session.window;
  const int row = window.Index(kShopListControl);
  window.SetText(kChosenPlantLabel, "当前选择: " + window.Cell(kShopListControl, row, 1) +
                                        " 需要等级: " + window.Cell(kShopListControl, row, 2) +
                                        " 购买价格: " + window.Cell(kShopListControl, row, 3));
}

void BuyChosenSeeds(Session& session) {
  const auto entered = session.dialogs.AskNumber("请您输入需要购买种子的数量:", "种子数量", "1");
  if (!entered) return;
  WindowState& window = session.window;
  const int row = window.Index(kShopListControl);
  // The list's column 0 is a key into the plant catalogue; BuySeed is given the kOtherId value
  // found under it.
  const std::string seed = LookupPlant(window.Cell(kShopListControl, row, 0), PlantField::kOtherId);
  const std::string name = window.Cell(kShopListControl, row, 1);
  if (BuySeed(session, seed, *entered, name)) {
    session.dialogs.Message("提示: 购买成功,详细信息请查看软件下方!", "购买成功");
  } else {
    session.dialogs.Message("提示: 购买失败,详细信息请查看软件下方!", "购买失败", BoxIcon::Warning);
  }
}

void RegisterWarehouseAndShopHandlers(InputRouter& router) {
  const auto call = [](void (*handler)(Session&)) {
    return [handler](Session& session, const ControlInput&) { handler(session); };
  };
  router.On(kRefreshWarehouseButton, ControlEvent::Clicked, call(RefreshWarehouse));
  router.On(kSellAllButton, ControlEvent::Clicked, call(SellAllGoods));
  router.On(kSellSelectedButton, ControlEvent::Clicked, call(SellSelectedGoods));
  router.On(kBuySeedButton, ControlEvent::Clicked, call(BuyChosenSeeds));
  // Only rewrites a label from cells the window already holds, so it runs at once on the reporting
  // thread; the buttons keep the router's default.
  router.On(kShopListControl, ControlEvent::ItemChosen, call(ShowChosenShopPlant),
            InputRouter::Runs::AtOnce);
}

}  // namespace floravin
