#pragma once

#include "automation/list_sort.h"
#include "base/run_context.h"
#include "window/window_state.h"

// The ripening tracker (好友_成熟计算): the friends' plots a sweep saw growing, each counted
// down once a second to three minutes past its ripening and stolen when it gets there,
// without waiting for the next sweep. The rows live in session.records.tracker
// (garden/tracker_rows.h).
namespace floravin {

// The column of the remaining seconds (剩余时间(秒)), what a sweep sorts the tracker by.
inline constexpr int kTrackerSecondsColumn = 7;

// One tick (时钟_整体计算, on Lane::Tracker; ticks never overlap). Every row present at the
// start of the tick loses one second, in one step with the view; a row that then shows 1, 0
// or -1 has its steal sent (HarvestOrSteal with the row's friend, number and plot) and goes
// once the steal succeeded; a row below -2 goes at once. So a plot's steal is tried on the
// three ticks showing 1, 0 and -1, and a row whose three tries failed shows -2 for one tick
// and goes at -3. The steals are sent after the countdown, with the store not held, in list
// order; none is sent once the program is ending. Rows a sweep appends meanwhile are left
// for the next tick. An own row (row.own, garden/own_guard.h) is tried the same way, with
// HarvestGuardedPlot instead of the steal; after a tick that harvested an own plot the own
// rows are read afresh (RefreshOwnRows).
// While the login has lapsed (session.LoginLapsed()) the rows go on counting down, but a row
// whose try would come next keeps its seconds until the login is back, and a try that met
// the lapsed login gets its second back: no try is spent on a dead login.
void TrackerTick(RunContext& session);

// Sorts the tracker's rows by the field one of the list's columns shows, in one step with the
// view: a whole-number field (序号, number, plot, seconds) sorted as kNumber by its value, any
// other sort by the field's text as SortedOrder orders texts (a number in decimal); the selected row stays selected in its new place
// and is scrolled into view. Returns the milliseconds the sort took.
int SortTrackerRows(RunContext& session, int column, SortKind kind, bool caseSensitive = true,
                    bool ascending = true);

}  // namespace floravin
