#include "gamedata/friend_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/checked_numbers.h"
#include "window/main_window_controls.h"
#include "gamedata/friend_list_view.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kGroupListStart = "group':[{";
constexpr std::string_view kEmptyGroupList = "group':[]";
constexpr std::string_view kListEnd = "}],";
constexpr std::string_view kEntrySeparator = "},{";
constexpr std::string_view kBlankEscape = "\\x20";

// The text after the first occurrence of start up to the next end (the rest when there is no
// end); none when start does not occur.
std::optional<std::string_view> Section(std::string_view text, std::string_view start) {
  const auto at = text.find(start);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at + start.size());
  return rest.substr(0, rest.find(kListEnd));
}

std::string NameText(std::string_view piece) {
  return ReplaceAll(RemoveAll(piece, "'"), kBlankEscape, " ");
}

// A piece of a friend object: single quotes removed, cut before its first ",".
std::string ValueText(std::string_view piece) {
  std::string value = RemoveAll(piece, "'");
  value.resize(std::min(value.size(), value.find(',')));
  return value;
}

std::optional<FriendEntry> ReadFriend(std::string_view object, std::int64_t group) {
  const std::vector<std::string> pieces = Split(object, ":");
  if (pieces.size() < 8) return std::nullopt;
  const auto number = CheckedAccountNumber(ValueText(pieces[1]));
  if (!number) return std::nullopt;
  FriendEntry entry;
  entry.number = *number;
  entry.nickname = ReplaceAll(ValueText(pieces[2]), kBlankEscape, " ");
  entry.gold = TextToInt(ValueText(pieces[5]));
  entry.blueDiamond = TextToInt(ValueText(pieces[7]));
  entry.group = group;
  return entry;
}

}  // namespace

std::optional<FriendList> ReadFriendList(std::string_view answer) {
  const std::string text = ReplaceAll(answer, "\"", "'");
  FriendList list;
  const auto start = text.find(kGroupListStart);
  if (start == std::string::npos) {
    if (Contains(text, kEmptyGroupList)) return list;
    return std::nullopt;
  }
  if (text.find(kListEnd, start) == std::string::npos) return std::nullopt;

  for (const std::string& entry : Split(*Section(text, kGroupListStart), kEntrySeparator)) {
    const std::vector<std::string> pieces = Split(entry, "':'");
    if (pieces.size() < 2) return std::nullopt;
    GroupEntry group;
    group.name = NameText(pieces[1]);
    group.number = TextToInt(RemoveAll(RemoveAll(pieces[0], "'"), "group"));
    list.groups.push_back(std::move(group));
  }

  // One pass more than there are groups: group numbers need not be 0 to G - 1.
  const auto passes = static_cast<std::int64_t>(list.groups.size()) + 1;
  for (std::int64_t n = 0; n < passes; ++n) {
    const auto section = Section(text, "group" + std::to_string(n) + "':[{");
    if (!section) continue;
    const std::vector<std::string> objects = Split(*section, kEntrySeparator);
    for (const std::string& object : objects) {
      if (auto entry = ReadFriend(object, n)) list.friends.push_back(std::move(*entry));
    }
    const int item = FindGroupItem(list, n);
    if (item >= 0) {
      list.groups[static_cast<std::size_t>(item)].friendCount =
          static_cast<std::int64_t>(objects.size());
    }
  }
  return list;
}

int FindGroupItem(const FriendList& list, std::int64_t groupNumber) {
  for (std::size_t i = 0; i < list.groups.size(); ++i) {
    if (list.groups[i].number == groupNumber) return static_cast<int>(i);
  }
  return -1;
}

void LoadFriendList(RunContext& session) {
  WindowState& window = session.window;
  window.ClearTree(kBasicFriendTree);
  window.ClearTree(kFriendTree);
  window.SetProgressMaximum(kCurrentProgress, 1);

  const GameAnswer answer = GameCall(session, "getFriendsInfo0908", "benew0908=1");
  std::optional<FriendList> list;
  if (!answer.Text().empty()) list = ReadFriendList(answer.Text());
  if (!list) {
    // The friends the last load found stay: a sweep with no friends would visit nobody
    // until the next reload.
    session.records.friends.Read([&session, &window](const FriendList& kept) {
      ShowFriendList(window, kept, session.records.skippedFriends.Get());
    });
    session.log.LogActivity(answer.Text().empty() ? "读取好友列表失败: 服务器没有应答!"
                                                  : "读取好友列表失败: 服务器的应答无法读取!");
    return;
  }

  // The answer is read at once; the bars end full (the overall one as a step-by-step
  // reading leaves it: one past the last group number tried, of the groups + 2).
  const int groups = static_cast<int>(std::min<std::size_t>(list->groups.size(), 1'000'000));
  const int friends = static_cast<int>(std::min<std::size_t>(list->friends.size(), 1'000'000));
  window.SetProgressMaximum(kCurrentProgress, std::max(friends, 1));
  window.SetProgressValue(kCurrentProgress, std::max(friends, 1));
  window.SetProgressMaximum(kOverallProgress, groups + 2);
  window.SetProgressValue(kOverallProgress, groups + 1);

  // The skipped friends are read with the friends held, as a change of them is shown (see
  // handlers/friend_skipping): the trees always end dimming the friends the record holds.
  session.records.friends.Set(std::move(*list), [&session, &window](const FriendList& friends) {
    ShowFriendList(window, friends, session.records.skippedFriends.Get());
  });
}

}  // namespace floravin
