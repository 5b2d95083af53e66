#pragma once

#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "base/run_context.h"
#include "garden/garden_owner.h"
#include "window/main_window_controls.h"

// The own garden guarded to the second: while 自身_成熟守护 is ticked, every growing plot of
// the user's own garden has a row in the ripening tracker (garden/tracker_rows.h, marked
// own) that falls due at its ripening second, and the tracker harvests it on that tick
// instead of leaving the crop for the next look at the garden.
namespace floravin {

// After a read of the own garden whose rules have run on plots: with 自身_成熟守护 ticked,
// the own rows become those of the garden's growing plots (OwnTrackerRowFor). When the rules
// may have changed plots (a ripe or withered plot, or an empty one while 自身_自动播种 is
// ticked), the rows come from one more read of the garden instead, which is used for nothing
// else (when it fails, from plots). With the box cleared the own rows go. Blocks on the
// network.
void GuardOwnPlots(RunContext& session, const GardenOwner& owner,
                   const std::vector<PlotState>& plots);

// An own row that fell due: with 自身_成熟守护 and 自身_自动摘取 ticked, the plot's harvest
// (HarvestOrSteal: sold and re-sown as the options say, as the garden's rules would do).
// True when the row is done with: harvested, or either box cleared (the refresh of the own
// garden looks after the plot then). Blocks on the network.
bool HarvestGuardedPlot(RunContext& session, const TrackerRow& row);

// While 自身_成熟守护 is ticked: the own garden read once more and the own rows replaced by
// its growing plots' (after guarded harvests, for what was sown after them). A failed read
// leaves the rows as they are. Blocks on the network.
void RefreshOwnRows(RunContext& session);

}  // namespace floravin
