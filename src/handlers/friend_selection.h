#pragma once

#include <string_view>

#include "base/input_router.h"
#include "base/run_context.h"
#include "window/window_state.h"

// Choosing a friend in either friend tree opens that friend's garden.
namespace floravin {

// The selection handler of tree (基础_好友数据 or 好友_好友列表): nothing for a group item,
// nothing selected, or the user's own entry; otherwise, behind the busy panel with the window
// disabled, FetchGarden of the friend (number and display name from the friend list record,
// no ripening tracking), and for 基础_好友数据 a switch to the friend page, where the garden
// is listed. Blocks on the network.
void OpenSelectedFriend(RunContext& session, std::string_view tree);

// Binds the handler to both trees' selections, on the interactive lane.
void RegisterFriendSelectionHandlers(InputRouter& router);

}  // namespace floravin
