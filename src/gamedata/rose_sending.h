#pragma once

#include <string_view>

#include "base/run_context.h"
#include "window/options.h"
#include "window/window_state.h"

// Sending the user's roses from the warehouse to one chosen account: done for every basic
// rose the profile load finds while 辅助_自动送花 is ticked.
namespace floravin {

// Sends count roses of plant plantNumber from the warehouse to the account target in one
// request. Logs "赠送 " + name + " 给 " + target + " " + count + " 朵!" on success and
// "赠送玫瑰给 " + target + " 失败!" otherwise. An empty target (or blanks only) sends nothing
// and writes "自动送花: 未填写目标号码, 本次运行不送花" the first time of a run, nothing later.
// Any other target that is not an account number (it comes from an edit box and the settings
// file: base/checked_numbers.h) is refused with that failure line, without a request. Blocks
// on the network.
void SendRoses(RunContext& session, std::string_view plantNumber, std::string_view count,
               const AccountNumberText& target);
// The same for a target text read here.
void SendRoses(RunContext& session, std::string_view plantNumber, std::string_view count,
               std::string_view target);

}  // namespace floravin
