#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/game_records.h"
#include "base/run_context.h"
#include "window/window_state.h"

// The player's friends, sorted into the player's friend groups: fetched from the game server,
// held in session.records.friends and shown as the two friend trees (friend_list_view.h).
namespace floravin {

// Reads the friend-list answer by plain text splitting: every double quote turned into a
// single one; the group list between the first "group':[{" and the next "}],", entries
// "'group" + n + "':'" + name + "'" separated by "},{"; then for each group number n from 0
// to the number of entries, the section between the first "group" + n + "':[{" and the next
// "}],", friend objects separated by "},{". A friend object is read by position: split at
// ":" it must give at least 8 pieces; pieces 2, 3, 6 and 8 (with single quotes removed, cut
// before their first ",") are number, nickname, gold and blue diamond. "\x20" in a name is
// one blank. A group's friendCount is the number of objects in its section, whether listed
// or not; the count goes to the group FindGroupItem finds for the section's number.
// Left out: objects of fewer than 8 pieces, and objects whose number is no account number
// (1 to 2^63-1 in digits). None when the answer has no group list (a text holding
// "group':[]", the list of a player without groups, is an empty list), the group list has no
// end, or a group entry has no "':'".
std::optional<FriendList> ReadFriendList(std::string_view text);

// The index (in list.groups, which is also the tree index) of the first group whose number
// is groupNumber, or -1 when there is none. The friend trees show the groups it finds
// expanded, as the friends of their sections are hung under them.
int FindGroupItem(const FriendList& list, std::int64_t groupNumber);

// Fetches the friend list and shows it in both friend trees, 基础_好友数据 and 好友_好友列表,
// moving the progress bars 显示_当前进度 and 显示_整体进度. The trees are emptied while the
// answer is awaited. An answer that cannot be read (none at all, or not a friend list) keeps
// the friends the last load found, shows them again and logs
// "读取好友列表失败: 服务器没有应答!" or "读取好友列表失败: 服务器的应答无法读取!".
// Blocks on the network: run it on a worker thread.
void LoadFriendList(RunContext& session);

}  // namespace floravin
