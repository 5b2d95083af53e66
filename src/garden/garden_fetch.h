#pragma once

#include <cstdint>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"
#include "garden/garden_owner.h"
#include "net/game_answer.h"

// Fetching one garden, the user's own or a friend's: its plots become the records
// records.ownGarden or records.friendGarden (shown in 基础_我的农场 or 好友_好友农场), a
// sweep notes a friend's growing plots in the ripening tracker, and the plot rules and care
// rules then act on the plots.
namespace floravin {

// Fetches owner's garden (the own one when owner.own) and lists it; during a sweep
// (trackRipening) every plot of a friend's garden that is still growing (not ripe, withered
// or empty) and whose remaining time is known gets a tracker row holding the seconds until
// three minutes after it ripens, unless the friend is skipped (records.skippedFriends).
// Then ApplyPlotRules and ApplyCareRules, and for the own garden GuardOwnPlots
// (garden/own_guard.h: its growing plots as the tracker's own rows). An answer that is no garden (none at all, not
// readable, or a refusal) leaves the list empty, runs no rule and logs one line:
// "读取自己的花园失败: " or "读取好友 " + name + " (" + number + ") 的花园失败: " followed by
// "服务器没有应答!", "服务器的应答无法读取!" or the server's reason. True when the garden was
// listed. Blocks on the network: run it on a worker thread.
bool FetchGarden(RunContext& session, const GardenOwner& owner, bool trackRipening = false);

// FetchGarden in its two halves, for a caller that asks for gardens ahead of their turn:
// RequestGarden only sends the garden request and hands back the answer (it touches neither
// the window nor the records, so any thread may send it); ListGardenAnswer then does all
// the rest with that answer, as FetchGarden would, apart from setting 显示_当前进度 to 0
// before the request.
GameAnswer RequestGarden(RunContext& session, const GardenOwner& owner);
bool ListGardenAnswer(RunContext& session, const GardenOwner& owner, const GameAnswer& answer,
                      bool trackRipening);

// The same for account number and display name: the own garden exactly when number is the
// user's own number.
bool FetchGarden(RunContext& session, std::int64_t number, std::string_view name,
                 bool trackRipening = false);

// The user's own garden, with the own number and nickname.
bool FetchOwnGarden(RunContext& session);

}  // namespace floravin
