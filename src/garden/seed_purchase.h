#pragma once

#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"

namespace floravin {

// Buys count seeds of seed number seedId for gold. plantName is used only in the log line:
// "购买种子, " + plantName + " 数量:" + count + " 消耗金币: " + spent + " 剩余金币: " + left
// on success; on a refusal one of the lines "... ,等级不足,失败!", "... ,金钱不足,失败!" or
// "... ,失败原因: " + the server's reason. A count that is not 1 to kMaxRequestCount in digits
// (it may have been typed: base/checked_numbers.h) sends nothing and logs
// "... ,失败原因: 购买数量不正确". True exactly when the purchase succeeded. Blocks on the
// network: run it on a worker thread.
bool BuySeed(RunContext& session, std::string_view seedId, std::string_view count,
             std::string_view plantName);

}  // namespace floravin
