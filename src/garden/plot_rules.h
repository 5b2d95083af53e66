#pragma once

#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "base/run_context.h"
#include "window/window_state.h"
#include "garden/garden_owner.h"

// The two passes over a garden just listed that decide what each plot gets. Every gate is a
// check box of the settings page, read at the moment of its test, so a box ticked or cleared
// during a pass counts for the plots that follow. The passes work on the plots of the fetch
// that calls them (a fetch on another lane meanwhile changes nothing here), and end early
// when the program is ending.
namespace floravin {

// For each plot in order:
//  P1 a ripe plot ("可以摘取"): unless 自身_自动摘取 (own garden) or 好友_自动摘取 (a
//     friend's) is ticked, the plot is passed over; else HarvestOrSteal.
//  P2 an empty plot (plant type 51, "空地"): on the own garden while 自身_自动播种 is ticked,
//     SowPlot with the 自身_播种设置 plant (a water plot with the 自身_种水设置 one).
//  P3 a withered plot ("枯萎") that is not empty: on the own garden, HoePlot (no option).
void ApplyPlotRules(RunContext& session, const std::vector<PlotState>& plots,
                    const GardenOwner& owner);

// For each plot in order: C1 pests (自身_/好友_自动杀虫), C2 shade (自身_/好友_自动阳光),
// C3 weeds (自身_/好友_自动锄草), each a CarePlot while its option is ticked. A need whose
// option is not ticked ends the plot: its later needs are not looked at.
void ApplyCareRules(RunContext& session, const std::vector<PlotState>& plots,
                    const GardenOwner& owner);

}  // namespace floravin
