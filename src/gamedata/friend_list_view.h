#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "window/window_state.h"

// The friend list as the main window shows it: the same two-level tree in two controls, the
// basic-data page's 基础_好友数据 and the friend page's 好友_好友列表.
namespace floravin {

// The tree's items: first every group (text the name, then " (" + count + " 人)" once its
// section was read; value the group number + 1; expanded when its section was read), then
// every friend (text nickname + "(" + number + ") 金钱:" + gold + " 蓝钻:" + blue diamond;
// value the account number; parent the group FindGroupItem finds for its group, or -1;
// dimmed when skipped holds its number).
std::vector<TreeItem> FriendTreeItems(const FriendList& list,
                                      const SkippedFriends& skipped = {});

// Replaces the items of both trees with FriendTreeItems(list, skipped).
void ShowFriendList(WindowState& window, const FriendList& list,
                    const SkippedFriends& skipped = {});

// Dims, in both trees, exactly the friend items whose numbers skipped holds; everything else
// (selection, expansion) stays.
void ShowSkippedFriends(WindowState& window, const SkippedFriends& skipped);

// The friend behind the tree item at index, or none for a group item, a friend without a
// group item (parent -1) and an index outside the tree.
std::optional<FriendEntry> FriendAtTreeIndex(const FriendList& list, int index);

// The name a friend is known by in log lines and tracker rows: the nickname up to its first
// "(", as the tree's item text is read back.
std::string FriendDisplayName(const FriendEntry& entry);

}  // namespace floravin
