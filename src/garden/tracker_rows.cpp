/*
 * Builds the ripening tracker's rows from plots and edits the shared list in
 * session.records.tracker. An edit goes through the record's Change, whose second callback brings
 * the window's list up to date. Friends' rows and own rows share the one list and are told apart
 * by the own flag, so either set can be cleared without touching the other.
 */
#include "garden/tracker_rows.h"

#include <algorithm>

#include "garden/game_date_time.h"
#include "garden/garden_view.h"

namespace floravin {
namespace {

void Change(RunContext& session, const std::function<void(TrackerRows&)>& change) {
  session.records.tracker.Change(change, [&session](const TrackerRows& tracker) {
    ShowTracker(session.window, tracker.rows);
  });
}

}  // namespace

std::optional<TrackerRow> TrackerRowFor(const GardenOwner& owner, const PlotState& plot) {
  // Both optional values are tested here because they are dereferenced below; a plot lacking
  // either gets no row.
  if (owner.own || plot.stage == PlotStage::kWithered || plot.stage == PlotStage::kRipe ||
      plot.IsEmptyPlot() || !plot.secondsLeft || !plot.ripeAt) {
    return std::nullopt;
  }
  TrackerRow row;
  row.friendName = owner.name;
  row.friendNumber = owner.number;
  row.plantName = plot.plantName;
  row.plotNo = plot.plotNo;
  row.sownAt = plot.sownAt;
  row.ripeAt = GameDateTimeText(*plot.ripeAt);
  row.secondsLeft = *plot.secondsLeft + kTrackerMarginSeconds;
  return row;
}

std::optional<TrackerRow> OwnTrackerRowFor(const GardenOwner& owner, const PlotState& plot) {
  if (!owner.own) return std::nullopt;
  // TrackerRowFor turns away an own garden, so it is given a copy of the owner marked as not own.
  // This reuses its tests and fields, and the lines below replace what differs.
  std::optional<TrackerRow> row = TrackerRowFor(GardenOwner{owner.number, owner.name, false}, plot);
  if (!row) return std::nullopt;
  row->friendName = kOwnRowName;
  // Counted from the plot again, so the friends' margin does not apply: 30 seconds left become 31.
  row->secondsLeft = *plot.secondsLeft + 1;
  row->own = true;
  row->water = plot.water;
  return row;
}

void ReplaceOwnTrackerRows(RunContext& session, std::vector<TrackerRow> rows) {
  Change(session, [&rows](TrackerRows& tracker) {
    std::erase_if(tracker.rows, [](const TrackerRow& row) { return row.own; });
    for (TrackerRow& row : rows) {
      // Ids only count upward, so an id noted before a refresh cannot match a row added by it.
      row.id = tracker.nextId++;
      // Continues from the last row left, without closing gaps: after serials 1, 2 and 5 comes 6.
      // Unlike an id, a serial can come back once the last row is removed.
      row.serial = tracker.rows.empty() ? 1 : tracker.rows.back().serial + 1;
      row.own = true;
      tracker.rows.push_back(std::move(row));
    }
  });
}

std::uint64_t AppendTrackerRow(RunContext& session, TrackerRow row) {
  std::uint64_t id = 0;
  // A sweep appends a row for every growing plot it sees, thousands in a long one: the view
  // gets the new row alone, not the whole table again each time.
  session.records.tracker.Change(
      [&](TrackerRows& tracker) {
        id = tracker.nextId++;
        row.id = id;
        row.serial = tracker.rows.empty() ? 1 : tracker.rows.back().serial + 1;
        tracker.rows.push_back(std::move(row));
      },
      [&session](const TrackerRows& tracker) {
        WindowState& window = session.window;
        // One row fewer in the window than in the record means just the new row is missing. With
        // 10 shown and 11 recorded it is appended; with 9 shown the whole list is written again.
        if (static_cast<std::size_t>(window.RowCount(kTrackerList)) + 1 == tracker.rows.size()) {
          window.AppendRow(kTrackerList, TrackerTableRow(tracker.rows.back()));
        } else {
          ShowTracker(window, tracker.rows);
        }
      });
  return id;
}

void ClearTrackerRows(RunContext& session) {
  Change(session, [](TrackerRows& tracker) {
    std::erase_if(tracker.rows, [](const TrackerRow& row) { return !row.own; });
  });
}

// An id that matches no row is passed over, so a row removed in the meantime does no harm.
void RemoveTrackerRows(RunContext& session, const std::vector<std::uint64_t>& ids) {
  Change(session, [&ids](TrackerRows& tracker) {
    std::erase_if(tracker.rows, [&ids](const TrackerRow& row) {
      return std::find(ids.begin(), ids.end(), row.id) != ids.end();
    });
  });
}

std::vector<TrackerRow> TrackerRowsNow(const RunContext& session) {
  // Returns a copy, so the caller can go through it while the record changes, but does not see
  // those changes.
  return session.records.tracker.Read([](const TrackerRows& tracker) { return tracker.rows; });
}

void ChangeTrackerRows(RunContext& session,
                       const std::function<void(std::vector<TrackerRow>&)>& change) {
  // The callback gets the rows without nextId, so it suits editing rows; new ones get their ids
  // from the functions above.
  Change(session, [&change](TrackerRows& tracker) { change(tracker.rows); });
}

}  // namespace floravin
