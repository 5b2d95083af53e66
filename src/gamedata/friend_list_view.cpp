/*
 * Flattens the friend list into tree items and maps a tree index back to its friend. The layout is
 * the contract between the functions: all groups come first in list order, then all friends in
 * list order, so item i is group i or friend i minus the number of groups. A friend points to its
 * group by that same index.
 */
#include "gamedata/friend_list_view.h"

#include <limits>

#include "gamedata/friend_list.h"

namespace floravin {
namespace {

// A count of 0 is still shown, as " (0 人)"; only a group without a count shows the bare name.
std::string GroupText(const GroupEntry& group) {
  if (!group.friendCount) return group.name;
  return group.name + " (" + std::to_string(*group.friendCount) + " 人)";
}

std::string FriendText(const FriendEntry& entry) {
  return entry.nickname + "(" + std::to_string(entry.number) + ") 金钱:" +
         std::to_string(entry.gold) + " 蓝钻:" + std::to_string(entry.blueDiamond);
}

}  // namespace

std::vector<TreeItem> FriendTreeItems(const FriendList& list, const SkippedFriends& skipped) {
  std::vector<TreeItem> items;
  items.reserve(list.groups.size() + list.friends.size());
  for (const GroupEntry& group : list.groups) {
    // Adding 1 to the largest 64-bit number would be signed overflow, so that number is kept as it
    // is.
    const std::int64_t value = group.number == std::numeric_limits<std::int64_t>::max()
                                   ? group.number
                                   : group.number + 1;
    items.push_back({GroupText(group), value, -1, group.friendCount.has_value()});
  }
  for (const FriendEntry& entry : list.friends) {
    items.push_back({FriendText(entry), entry.number, FindGroupItem(list, entry.group), false,
                     skipped.Has(entry.number)});
  }
  return items;
}

void ShowFriendList(WindowState& window, const FriendList& list, const SkippedFriends& skipped) {
  std::vector<TreeItem> items = FriendTreeItems(list, skipped);
  window.SetTreeItems(kBasicFriendTree, items);
  window.SetTreeItems(kFriendTree, std::move(items));
}

void ShowSkippedFriends(WindowState& window, const SkippedFriends& skipped) {
  for (const std::string_view tree : {kBasicFriendTree, kFriendTree}) {
    const std::vector<TreeItem> items = window.TreeItems(tree);
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A group's value is its number plus 1 and could equal an account number, so the parent is
      // tested too; groups have parent -1.
      const bool dimmed = items[i].parent >= 0 && skipped.Has(items[i].value);
      if (items[i].dimmed != dimmed) window.SetTreeItemDimmed(tree, static_cast<int>(i), dimmed);
    }
  }
}

std::optional<FriendEntry> FriendAtTreeIndex(const FriendList& list, int index) {
  const auto groups = static_cast<int>(list.groups.size());
  // With 3 groups and 5 friends, indexes 3 to 7 are friends; 0 to 2, 8 and negative ones give
  // none.
  if (index < groups || index - groups >= static_cast<int>(list.friends.size())) return std::nullopt;
  const FriendEntry& entry = list.friends[static_cast<std::size_t>(index - groups)];
  if (FindGroupItem(list, entry.group) < 0) return std::nullopt;
  return entry;
}

// Without a "(" the whole nickname is returned; one that starts with "(" gives an empty name.
std::string FriendDisplayName(const FriendEntry& entry) {
  return entry.nickname.substr(0, entry.nickname.find('('));
}

}  // namespace floravin
