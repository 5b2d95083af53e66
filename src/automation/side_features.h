#pragma once

#include <string>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"
#include "gamedata/rose_sending.h"

// The game's daily extras: shaking the flower tree, digging for treasure, collecting the
// membership gifts, watering one chosen friend, and sending the user's roses to one chosen
// account (gamedata/rose_sending.h, as the profile load sends them). Each is a short
// exchange with the game server with at most one log line per request; none retries, and a
// failure never stops the next request or extra.
namespace floravin {

// The four extras that end every friend sweep, in this order, each only while its box is
// ticked (every box is read just before its extra): ShakeTree, DigTreasure, CollectGifts,
// WaterFriend. Blocks on the network: run it on a worker thread.
void RunSideFeatures(RunContext& session);

// One begin and three plays of the flower tree, all sent whatever the earlier replies were;
// each success logs "第" + step + "次摇花成功,获得: " + award.
void ShakeTree(RunContext& session);

// One dig; a success logs "自动挖宝成功,获得: " + award.
void DigTreasure(RunContext& session);

// Asks for the membership gifts of types 1 to 10; the replies are not looked at.
void CollectGifts(RunContext& session);

// Waters the garden of the account in 辅助_浇水目标; a success logs
// "自动为 " + target + " 浇水成功!", a refusal nothing. An empty box (or blanks only) sends
// nothing and writes "自动浇水: 未填写目标号码, 本次运行不浇水" the first time of a run, nothing
// later. A box that holds something other than an account number (base/checked_numbers.h)
// sends nothing and logs "自动为 " + target + " 浇水失败: 浇水目标不是有效的QQ号码!".
void WaterFriend(RunContext& session);

}  // namespace floravin
