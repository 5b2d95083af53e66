/*
 * Walks a fetched list of plots and turns what it shows into requests. ApplyPlotRules handles
 * crops and soil, ApplyCareRules handles pests, shade and weeds, and Ticked picks between the own
 * garden's box and the friends' box. Neither pass updates the list, so a later test does not see
 * what an earlier action did.
 */
#include "garden/plot_rules.h"

#include "garden/care_action.h"
#include "garden/harvest_steal.h"
#include "garden/hoe_sow.h"

namespace floravin {
namespace {

PlotKind KindOf(const PlotState& plot) { return plot.water ? PlotKind::kWater : PlotKind::kLand; }

bool Ticked(RunContext& session, const GardenOwner& owner, std::string_view own,
            std::string_view friends) {
  return session.window.Checked(owner.own ? own : friends);
}

}  // namespace

void ApplyPlotRules(RunContext& session, const std::vector<PlotState>& plots,
                    const GardenOwner& owner) {
  for (const PlotState& plot : plots) {
    // Tested between plots because the actions can block on the network; a plot already begun is
    // finished first.
    if (session.program.Ending()) return;
    if (plot.status == PlotStatus::kRipe) {
      if (!Ticked(session, owner, kOwnHarvestBox, kFriendHarvestBox)) continue;
      HarvestOrSteal(session, owner, plot.plotNo, KindOf(plot));
    }
    if (plot.IsEmptyPlot()) {
      if (session.window.Checked(kAutoSowBox) && owner.own) {
        SowPlot(session, plot.plotNo, PlantToSow(session, KindOf(plot)), false, KindOf(plot));
      }
    }
    // The empty test keeps a plot that was just sown above from being hoed in the same pass.
    if (plot.stage == PlotStage::kWithered && !plot.IsEmptyPlot()) {
      if (owner.own) HoePlot(session, plot.plotNo, KindOf(plot));
    }
  }
}

void ApplyCareRules(RunContext& session, const std::vector<PlotState>& plots,
                    const GardenOwner& owner) {
  struct Rule {
    bool PlotState::*need;
    std::string_view ownBox;
    std::string_view friendBox;
    CareAction action;
  };
  // The order matters, because a need whose box is clear stops the ones after it. With pests and
  // weeds on a plot and only the weeds box ticked, the plot gets no care at all.
  static constexpr Rule kRules[] = {
      {&PlotState::pests, kOwnPestsBox, kFriendPestsBox, CareAction::kRemovePests},
      {&PlotState::shade, kOwnSunshineBox, kFriendSunshineBox, CareAction::kGiveSunshine},
      {&PlotState::weeds, kOwnWeedsBox, kFriendWeedsBox, CareAction::kPullWeeds},
  };
  for (const PlotState& plot : plots) {
    if (session.program.Ending()) return;
    for (const Rule& rule : kRules) {
      if (!(plot.*rule.need)) continue;
      if (!Ticked(session, owner, rule.ownBox, rule.friendBox)) break;
      CarePlot(session, owner, plot.plotNo, rule.action);
    }
  }
}

}  // namespace floravin
