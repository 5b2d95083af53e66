#pragma once

#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"

namespace floravin {

// Sells count units of plant plantNumber from the warehouse. Logs
// "卖出 " + name + " " + count + " 件,获得 " + gold + " 金币" on success and
// "卖出 " + name + " 失败原因: " + the server's reason otherwise; changes nothing else. A
// count that is not 1 to kMaxRequestCount in digits (it may have been typed:
// base/checked_numbers.h) sends nothing and logs "卖出 " + name + " 失败原因: 出售数量不正确".
// True when the server answered with success. Blocks on the network: run it on a worker
// thread.
bool SellGoods(RunContext& session, std::string_view plantNumber, std::string_view count);

}  // namespace floravin
