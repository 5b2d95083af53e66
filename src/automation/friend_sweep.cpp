#include "automation/friend_sweep.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "automation/garden_read_ahead.h"
#include "automation/ripening_tracker.h"
#include "automation/side_features.h"
#include "automation/work_cycle.h"
#include "window/busy_hold.h"
#include "window/main_window_controls.h"
#include "gamedata/friend_list_view.h"
#include "garden/garden_fetch.h"
#include "garden/tracker_rows.h"
#include "log/activity_log.h"

namespace floravin {
namespace {

// Whether the sweep passes the friend over: the user's own row, or (while the box is
// ticked) a friend without gold.
bool PassOver(const RunContext& session, const FriendEntry& entry,
              const std::optional<std::int64_t>& ownNumber) {
  if (ownNumber && entry.number == *ownNumber) return true;
  return session.window.Checked(kSkipNoGoldBox) && entry.gold == 0;
}

bool Skipped(const RunContext& session, std::int64_t number) {
  return session.records.skippedFriends.Read(
      [number](const SkippedFriends& skipped) { return skipped.Has(number); });
}

}  // namespace

std::string SkippedFriendMessage(const FriendEntry& entry) {
  return "跳过好友 " + FriendDisplayName(entry) + " (" + std::to_string(entry.number) + ")";
}

std::string SweepSummaryMessage(std::int64_t rows) {
  return "扫描好友完毕,共扫描: " + std::to_string(rows) + " 个好友!";
}

void FriendSweep(RunContext& session) {
  WindowState& window = session.window;
  // Due while the login was lapsing: the tracker keeps its rows for the login to come back.
  if (session.LoginLapsed()) return;
  ClearTrackerRows(session);
  // The strip shows for the sweep's life; the pages stay usable: what the user does meanwhile
  // runs on the interactive lane beside the sweep.
  const BusyHold busy(window, BusyHold::kPagesUsable);

  // The list as it stands: a reload runs on the sweep's own lane, never in the middle of it.
  const FriendList friends = session.records.friends.Get();
  const std::optional<std::int64_t> ownNumber = session.records.profile.Get().number;
  const int rows = static_cast<int>(friends.groups.size() + friends.friends.size());
  // A bar of no steps would show "busy".
  window.SetProgressMaximum(kOverallProgress, std::max(rows, 1));
  window.SetProgressValue(kOverallProgress, 0);

  // With a read-ahead of K, up to K gardens are on their way at once: the one whose turn it
  // is and those of the friends after it. Which rows are asked for is decided as things
  // stand when they are asked for; at its turn a row is looked at afresh, and the answer of
  // a row passed over by then is dropped unread. Going out of scope (a stop, a lapsed
  // login, the program ending) the read-ahead sends nothing more and drops what it read.
  const int readAhead = ReadAheadSetting(window);
  std::optional<GardenReadAhead> ahead;
  if (readAhead > 1) ahead.emplace(session, readAhead);
  int nextToAsk = 1;
  const auto askAhead = [&] {
    while (nextToAsk <= rows && ahead->Waiting() < static_cast<std::size_t>(readAhead)) {
      const int row = nextToAsk++;
      const std::optional<FriendEntry> entry = FriendAtTreeIndex(friends, row - 1);
      if (!entry || PassOver(session, *entry, ownNumber) || Skipped(session, entry->number))
        continue;
      ahead->Ask(row, GardenOwnerOf(session, entry->number, FriendDisplayName(*entry)));
    }
  };

  int gone = 0;
  int skipped = 0;
  for (int i = 1; i <= rows; ++i) {
    gone = i;
    window.SetProgressValue(kOverallProgress, i);
    const std::optional<FriendEntry> entry = FriendAtTreeIndex(friends, i - 1);
    if (!entry) continue;
    if (!(ownNumber && entry->number == *ownNumber) && Skipped(session, entry->number)) {
      if (ahead) ahead->Drop(i);
      ++skipped;
      session.log.LogActivity(SkippedFriendMessage(*entry));
      continue;
    }
    if (PassOver(session, *entry, ownNumber)) {
      if (ahead) ahead->Drop(i);
      continue;
    }
    if (!ahead) {
      FetchGarden(session, entry->number, FriendDisplayName(*entry), true);
    } else {
      // Rows before this one had their turn: nothing is asked for them any more.
      nextToAsk = std::max(nextToAsk, i);
      askAhead();
      const GardenOwner owner = GardenOwnerOf(session, entry->number, FriendDisplayName(*entry));
      window.SetProgressValue(kCurrentProgress, 0);
      const GameAnswer answer = ahead->Asked(i) ? ahead->Take(i) : RequestGarden(session, owner);
      askAhead();  // the next gardens travel while this one is dealt with
      ListGardenAnswer(session, owner, answer, true);
    }
    if (session.program.Ending() || session.LoginLapsed()) return;
    if (StopRequested(session)) break;
  }

  RunSideFeatures(session);
  if (session.program.Ending()) return;
  SortTrackerRows(session, kTrackerSecondsColumn, SortKind::kNumber);
  session.log.LogActivity(SweepSummaryMessage(gone - skipped));
}

}  // namespace floravin
