/*
 * Stores friend groups and friendships as rows and joins them into the list a player sees. Groups
 * and friends are read separately, and FriendListOf matches them by group number in memory, so a
 * friend whose group is gone still shows up. Befriend writes one row per side; the caller's
 * transaction keeps the two together.
 */
#include "server/world/friends.h"

#include <map>

namespace floravin::server {

bool StoreFriendGroup(Database& db, std::int64_t uin, std::int64_t groupId,
                      const std::string& name) {
  return db
      .Prepare(
          "INSERT INTO friend_groups (uin, group_id, name) VALUES (?1, ?2, ?3) "
          "ON CONFLICT (uin, group_id) DO UPDATE SET name = excluded.name")
      .BindAll(uin, groupId, name)
      .Run();
}

std::vector<FriendGroup> FriendGroupsOf(const Database& db, std::int64_t uin) {
  std::vector<FriendGroup> groups;
  Statement query =
      db.Prepare("SELECT group_id, name FROM friend_groups WHERE uin = ?1 ORDER BY group_id");
  query.Bind(1, uin);
  while (query.Step()) groups.push_back({query.Int(0), query.Text(1)});
  return groups;
}

// Relies on FriendGroupsOf sorting by number: the last group seen has the highest, so groups 0, 1
// and 4 lead to 5, and no groups to 0. Of two groups with the same name the lower number is
// returned.
std::int64_t FriendGroupNamed(Database& db, std::int64_t uin, const std::string& name) {
  std::int64_t next = 0;
  for (const FriendGroup& group : FriendGroupsOf(db, uin)) {
    if (group.name == name) return group.groupId;
    next = group.groupId + 1;
  }
  StoreFriendGroup(db, uin, next, name);
  return next;
}

bool Befriend(Database& db, std::int64_t a, std::int64_t b, std::int64_t groupInA,
              std::int64_t groupInB) {
  if (a == b) return false;
  const char* sql =
      "INSERT INTO friends (uin, friend_uin, group_id) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (uin, friend_uin) DO NOTHING";
  // If only one side exists, its row stays and the other is added. If the second insert fails, the
  // first has already run, so the caller must roll back.
  return db.Prepare(sql).BindAll(a, b, groupInA).Run() &&
         db.Prepare(sql).BindAll(b, a, groupInB).Run();
}

// Looks at one direction only, the row that uin holds.
bool AreFriends(const Database& db, std::int64_t uin, std::int64_t other) {
  Statement query = db.Prepare("SELECT 1 FROM friends WHERE uin = ?1 AND friend_uin = ?2");
  query.BindAll(uin, other);
  return query.Step();
}

std::vector<FriendInfo> FriendsOf(const Database& db, std::int64_t uin) {
  std::vector<FriendInfo> friends;
  // The column order must match the fields of FriendInfo, which is filled by position. The inner
  // join leaves out friends without an account.
  Statement query = db.Prepare(
      "SELECT a.uin, a.nickname, a.rosemoney, a.is_gamevip, a.experice, a.charmtotal, "
      "f.group_id FROM friends f JOIN accounts a ON a.uin = f.friend_uin "
      "WHERE f.uin = ?1 ORDER BY f.rowid");
  query.Bind(1, uin);
  while (query.Step()) {
    friends.push_back({query.Int(0), query.Text(1), query.Int(2), query.Int(3), query.Int(4),
                       query.Int(5), query.Int(6)});
  }
  return friends;
}

std::vector<ListedGroup> FriendListOf(const Database& db, std::int64_t uin) {
  std::vector<ListedGroup> list;
  // Maps group numbers to places in list: groups 2 and 5 get 0 and 1. A friend in group 5 goes to
  // list[1], one in an unknown group 9 to list[0].
  std::map<std::int64_t, std::size_t> position;
  for (const FriendGroup& group : FriendGroupsOf(db, uin)) {
    position[group.groupId] = list.size();
    list.push_back({group.name, {}});
  }
  for (FriendInfo& info : FriendsOf(db, uin)) {
    // Runs at most once, for the first friend of a player without groups, and makes list[0] valid
    // below. The group exists only in this answer and is not stored.
    if (list.empty()) list.push_back({std::string(kDefaultFriendGroup), {}});
    const auto found = position.find(info.groupId);
    list[found == position.end() ? 0 : found->second].friends.push_back(std::move(info));
  }
  return list;
}

}  // namespace floravin::server
