#include "automation/ripening_tracker.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "garden/garden_owner.h"
#include "garden/garden_view.h"
#include "garden/harvest_steal.h"
#include "garden/own_guard.h"
#include "garden/tracker_rows.h"

namespace floravin {
namespace {

// The remaining seconds at which a row's steal is tried, and below which it is dropped.
constexpr std::int64_t kFirstTry = 1;
constexpr std::int64_t kLastTry = -1;
constexpr std::int64_t kLastShown = -2;

// The tracker list's columns, each showing one field of the row.
enum TrackerColumn : int {
  kSerialColumn = 0,
  kFriendNameColumn = 1,
  kFriendNumberColumn = 2,
  kPlantNameColumn = 3,
  kPlotNoColumn = 4,
  kSownAtColumn = 5,
  kRipeAtColumn = 6,
  kSecondsLeftColumn = kTrackerSecondsColumn,
};

// The field a column shows when it is a whole number.
std::optional<std::int64_t> NumberField(const TrackerRow& row, int column) {
  switch (column) {
    case kSerialColumn: return row.serial;
    case kFriendNumberColumn: return row.friendNumber;
    case kPlotNoColumn: return row.plotNo;
    case kSecondsLeftColumn: return row.secondsLeft;
    default: return std::nullopt;
  }
}

// The field a column shows as text (a number in decimal); empty past the last column.
std::string TextField(const TrackerRow& row, int column) {
  switch (column) {
    case kFriendNameColumn: return row.friendName;
    case kPlantNameColumn: return row.plantName;
    case kSownAtColumn: return row.sownAt;
    case kRipeAtColumn: return row.ripeAt;
    default: break;
  }
  const std::optional<std::int64_t> number = NumberField(row, column);
  return number ? std::to_string(*number) : std::string();
}

// The rows' new order by one field, as SortedOrder orders texts: a number field sorted as
// numbers compares the numbers themselves; any other sort compares the field's text.
std::vector<std::size_t> TrackerOrder(const std::vector<TrackerRow>& rows, int column,
                                      SortKind kind, bool caseSensitive, bool ascending) {
  if (kind == SortKind::kNumber && NumberField(TrackerRow{}, column)) {
    std::vector<std::int64_t> keys;
    keys.reserve(rows.size());
    for (const TrackerRow& row : rows) keys.push_back(*NumberField(row, column));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    if (!ascending) std::reverse(order.begin(), order.end());
    return order;
  }
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const TrackerRow& row : rows) keys.push_back(TextField(row, column));
  return SortedOrder(keys, kind, caseSensitive, ascending);
}

// Puts back the second a try took from the row, so that its next tick tries again.
void GiveBackTry(RunContext& session, std::uint64_t rowId) {
  ChangeTrackerRows(session, [rowId](std::vector<TrackerRow>& rows) {
    for (TrackerRow& row : rows) {
      if (row.id == rowId) ++row.secondsLeft;
    }
  });
}

}  // namespace

void TrackerTick(RunContext& session) {
  const bool lapsed = session.LoginLapsed();
  std::vector<TrackerRow> due;
  ChangeTrackerRows(session, [&due, lapsed](std::vector<TrackerRow>& rows) {
    for (TrackerRow& row : rows) {
      const std::int64_t next = row.secondsLeft - 1;
      const bool tryDue = next <= kFirstTry && next >= kLastTry;
      // Without a login a try would be wasted: the row waits with its try for the login.
      if (lapsed && tryDue) continue;
      row.secondsLeft = next;
      if (tryDue) due.push_back(row);
    }
    std::erase_if(rows, [](const TrackerRow& row) { return row.secondsLeft < kLastShown; });
  });

  bool ownHarvested = false;
  for (const TrackerRow& row : due) {
    if (session.program.Ending()) return;
    if (session.LoginLapsed()) {
      // Tries not sent are not spent: the row shows this second again once signed in.
      GiveBackTry(session, row.id);
      continue;
    }
    bool done = false;
    if (row.own) {
      done = HarvestGuardedPlot(session, row);
      ownHarvested = ownHarvested || done;
    } else {
      done = HarvestOrSteal(session, GardenOwnerOf(session, row.friendNumber, row.friendName),
                            row.plotNo);
    }
    if (done) {
      RemoveTrackerRows(session, {row.id});
    } else if (session.LoginLapsed()) {
      // The steal met the lapsed login: no try of the row's three.
      GiveBackTry(session, row.id);
    }
  }
  // What was sown after the harvests gets its rows.
  if (ownHarvested && !session.program.Ending()) RefreshOwnRows(session);
}

int SortTrackerRows(RunContext& session, int column, SortKind kind, bool caseSensitive,
                    bool ascending) {
  const auto started = std::chrono::steady_clock::now();
  int selected = -1;
  ChangeTrackerRows(session, [&](std::vector<TrackerRow>& rows) {
    const std::vector<std::size_t> order = TrackerOrder(rows, column, kind, caseSensitive, ascending);
    const int wasSelected = session.window.Index(kTrackerList);
    std::vector<TrackerRow> sorted;
    sorted.reserve(rows.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
      if (static_cast<int>(order[place]) == wasSelected) selected = static_cast<int>(place);
      sorted.push_back(std::move(rows[order[place]]));
    }
    rows = std::move(sorted);
    // Selected before the view is rewritten, which keeps the selection where it is.
    if (selected >= 0) session.window.SetIndex(kTrackerList, selected);
  });
  if (selected >= 0) session.window.ScrollToRow(kTrackerList, selected);
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count());
}

}  // namespace floravin
