#pragma once

#include <string_view>

#include "base/input_router.h"
#include "base/run_context.h"
#include "window/window_state.h"

// What the buttons and the shop list of the seed-shop page do: refresh the warehouse, sell
// all of it or part of one row, show the chosen shop plant, buy seeds.
namespace floravin {

// The handlers; each holds its boxes in order and reloads the profile where it says. They
// read the goods and the shop plant of the selected row from session.records; sell-all sells
// the warehouse as it stood when the user said yes. A count typed into the box is checked
// before anything is sent (SellGoods, BuySeed): a refused one gets the failure box.
void RefreshWarehouse(RunContext& session);
void SellAllGoods(RunContext& session);
void SellSelectedGoods(RunContext& session);
void ShowChosenShopPlant(RunContext& session);
void BuyChosenSeeds(RunContext& session);

// Binds the five handlers to their controls: the three warehouse buttons and the buy button
// run on the interactive lane (they talk to the server; a second click while the first one's
// work is queued or running is refused); the shop-list selection runs at once.
void RegisterWarehouseAndShopHandlers(InputRouter& router);

}  // namespace floravin
