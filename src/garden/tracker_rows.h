#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "base/run_context.h"
#include "window/window_state.h"
#include "garden/garden_owner.h"

// The ripening tracker's store: session.records.tracker and its view 好友_成熟计算, changed
// only through these functions, each change in one step with the view. Sweeps append (on
// their lane), the tracker counts down and removes (on its own); a row is known by its id,
// which no other row of the run ever gets, so a removal by id never hits a row that was
// added, moved or sorted since the caller looked.
//
// A tick of the tracker, for example:
//   std::vector<TrackerRow> due;
//   ChangeTrackerRows(session, [&](std::vector<TrackerRow>& rows) {
//     for (TrackerRow& row : rows) if (--row.secondsLeft ...) due.push_back(row);
//     std::erase_if(rows, [](const TrackerRow& row) { return row.secondsLeft < -2; });
//   });
//   for (const TrackerRow& row : due)      // the network, with the store not held
//     if (HarvestOrSteal(...)) RemoveTrackerRows(session, {row.id});
namespace floravin {

// The three minutes past a plot's ripening moment that a tracker row counts down to.
inline constexpr std::int64_t kTrackerMarginSeconds = 180;

// The tracker row a sweep notes for a plot of a friend's garden: plant name, plot number and
// sowing time as listed, the ripening moment as "YYYY-MM-DD HH:MM:SS" and the plot's
// remaining seconds + kTrackerMarginSeconds. None for the own garden, for a ripe, withered or
// empty plot, and for a plot whose remaining time is not known.
std::optional<TrackerRow> TrackerRowFor(const GardenOwner& owner, const PlotState& plot);

// The name an own plot's row shows in the friend column.
inline constexpr std::string_view kOwnRowName = "自己";

// The tracker row of a growing plot of the user's own garden (owner.own): marked own, shown
// as kOwnRowName with the own number, holding the plot's remaining seconds + 1, so that its
// first try falls on the tick that reaches the ripening second. None for any other plot
// (ripe, withered, empty, remaining time unknown) and for a friend's garden.
std::optional<TrackerRow> OwnTrackerRowFor(const GardenOwner& owner, const PlotState& plot);

// Replaces the own rows (row.own) with these, appended after the friends' rows, which stay
// as they are; in one step with the view.
void ReplaceOwnTrackerRows(RunContext& session, std::vector<TrackerRow> rows);

// Appends a row: its id is new, its serial the last row's serial + 1 (1 in an empty list);
// whatever id and serial the row held are replaced. Returns the id.
std::uint64_t AppendTrackerRow(RunContext& session, TrackerRow row);

// Removes every friend's row (the start of a sweep); the own rows stay.
void ClearTrackerRows(RunContext& session);

// Removes the rows with these ids; ids no row has any more are passed over.
void RemoveTrackerRows(RunContext& session, const std::vector<std::uint64_t>& ids);

// A copy of the rows as they stand.
std::vector<TrackerRow> TrackerRowsNow(const RunContext& session);

// Any other change (counting down, sorting), in one step with the view: change gets the rows
// with the store held, so it must not wait for the network or the GUI thread and must not
// touch the store itself. Ids and serials are the caller's to keep.
void ChangeTrackerRows(RunContext& session, const std::function<void(std::vector<TrackerRow>&)>& change);

}  // namespace floravin
