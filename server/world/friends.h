#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/world/sqlite_db.h"

// Friendship in the world: each player sorts the players they know into named groups of
// their own. A friendship is two rows, one on each side, each in the group its holder chose.
// The functions run inside a caller's World::Transaction or World::Read.
namespace floravin::server {

// The group a friend lands in when the player has no group of their own yet.
inline constexpr std::string_view kDefaultFriendGroup = "我的好友";

struct FriendGroup {
  std::int64_t groupId = 0;
  std::string name;
  friend bool operator==(const FriendGroup&, const FriendGroup&) = default;
};

// A friend with what the friend list shows of them.
struct FriendInfo {
  std::int64_t uin = 0;
  std::string nickname;
  std::int64_t rosemoney = 0;
  std::int64_t isGamevip = 0;
  std::int64_t experice = 0;
  std::int64_t charmtotal = 0;
  std::int64_t groupId = 0;  // the group the player put them in
};

// A group of the friend list as it is answered: groups in the order of their numbers, each
// friend in the order of befriending.
struct ListedGroup {
  std::string name;
  std::vector<FriendInfo> friends;
};

// Adds a group, or renames the group of that number.
bool StoreFriendGroup(Database& db, std::int64_t uin, std::int64_t groupId,
                      const std::string& name);
std::vector<FriendGroup> FriendGroupsOf(const Database& db, std::int64_t uin);
// The number of the player's group called name; a new group (after the last) when none is.
std::int64_t FriendGroupNamed(Database& db, std::int64_t uin, const std::string& name);

// Makes a and b friends: a lists b in groupInA, b lists a in groupInB. A friendship that
// already exists keeps its groups. False for a player befriending themselves.
bool Befriend(Database& db, std::int64_t a, std::int64_t b, std::int64_t groupInA,
              std::int64_t groupInB);
// True when uin lists other as a friend.
bool AreFriends(const Database& db, std::int64_t uin, std::int64_t other);
// uin's friends that have an account, in the order of befriending.
std::vector<FriendInfo> FriendsOf(const Database& db, std::int64_t uin);
// uin's friends by group. Friends in a group that does not exist go to the first group; a
// player with friends but no group gets one called kDefaultFriendGroup.
std::vector<ListedGroup> FriendListOf(const Database& db, std::int64_t uin);

}  // namespace floravin::server
