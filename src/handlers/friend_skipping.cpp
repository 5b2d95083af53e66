#include "handlers/friend_skipping.h"

#include <algorithm>

#include "gamedata/friend_list_view.h"
#include "garden/tracker_rows.h"
#include "log/activity_log.h"
#include "settings/skipped_friends.h"

namespace floravin {
namespace {

// Replaces or changes the record with the friend list held and shows it in the trees in the
// same step; a reload (gamedata/friend_list) reads this record with the friend list held too.
template <typename Fn>
void ChangeSkipped(RunContext& session, Fn&& change) {
  WindowState& window = session.window;
  session.records.friends.Read([&](const FriendList&) {
    session.records.skippedFriends.Change(
        std::forward<Fn>(change),
        [&window](const SkippedFriends& skipped) { ShowSkippedFriends(window, skipped); });
  });
}

}  // namespace

std::vector<std::string> FriendTreeMenu(const TreeItem& item) {
  if (item.parent < 0) return {};
  return {std::string(item.dimmed ? kUnskipFriendEntry : kSkipFriendEntry)};
}

void SetFriendSkipped(RunContext& session, std::int64_t number, bool skipped) {
  if (number < 1) return;
  ChangeSkipped(session, [number, skipped](SkippedFriends& friends) {
    if (skipped) {
      friends.numbers.insert(number);
    } else {
      friends.numbers.erase(number);
    }
  });
  // A failed write is told by the settings file's failure listener.
  StoreFriendSkipped(session.settings, number, skipped);
  if (skipped) {
    ChangeTrackerRows(session, [number](std::vector<TrackerRow>& rows) {
      std::erase_if(rows, [number](const TrackerRow& row) { return row.friendNumber == number; });
    });
  }
}

void LoadSkippedFriends(RunContext& session) {
  StoredSkippedFriends stored = ReadSkippedFriends(session.settings);
  ChangeSkipped(session, [&stored](SkippedFriends& friends) {
    friends = std::move(stored.friends);
  });
  if (!stored.problem.empty()) session.log.LogActivity(stored.problem);
}

void RegisterFriendSkipHandlers(InputRouter& router) {
  for (const std::string_view tree : {kFriendTree, kBasicFriendTree}) {
    router.On(
        tree, ControlEvent::MenuChosen,
        [](RunContext& session, const ControlInput& input) {
          if (input.item == kSkipFriendEntry) SetFriendSkipped(session, input.value, true);
          if (input.item == kUnskipFriendEntry) SetFriendSkipped(session, input.value, false);
        },
        InputRouter::Runs::AtOnce);
  }
}

}  // namespace floravin
