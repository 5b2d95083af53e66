#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/input_router.h"
#include "base/run_context.h"
#include "window/window_state.h"

// Friends the user tells the program to leave alone: the friend trees' context menu takes a
// friend out of the sweep (跳过此好友) or puts it back (不再跳过). Skipped friends are dimmed in
// both trees, kept in the settings file (settings/skipped_friends.h), passed over by the
// sweep, and their plots never reach the ripening tracker. Choosing one in a tree still
// opens its garden.
namespace floravin {

inline constexpr std::string_view kSkipFriendEntry = "跳过此好友";
inline constexpr std::string_view kUnskipFriendEntry = "不再跳过";

// The context menu of a friend tree's item: none for a group item (parent -1), else the one
// entry that changes the friend's state (a dimmed item is a skipped friend).
std::vector<std::string> FriendTreeMenu(const TreeItem& item);

// Skips or stops skipping the friend with that account number: the record and both trees'
// dimming change in one step (with the friend list held, so a reload shows either the old
// state or the new one whole), the settings file gets or loses the friend's key through its
// writer, and when skipped the tracker's rows of the friend go. Returns at once. Numbers
// below 1 are no account numbers and change nothing.
void SetFriendSkipped(RunContext& session, std::int64_t number, bool skipped);

// Reads the skipped friends from the settings file into the record and dims them in the
// trees; ignored entries are named in one log line. Part of the start-up.
void LoadSkippedFriends(RunContext& session);

// Binds the menu entries of both trees (ControlEvent::MenuChosen, the entry's text and the
// item's value) to SetFriendSkipped, at once on the reporting thread.
void RegisterFriendSkipHandlers(InputRouter& router);

}  // namespace floravin
