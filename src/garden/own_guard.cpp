/*
 * Keeps the tracker's own rows in step with the growing plots of the user's garden. GuardOwnPlots
 * sets the rows after the garden's rules have run, HarvestGuardedPlot acts on a row that fell due,
 * and RefreshOwnRows sets the rows again for what was sown since. Rows are replaced as a whole
 * set, so a plot that no longer grows drops out.
 */
#include "garden/own_guard.h"

#include <optional>

#include "garden/garden_answer.h"
#include "garden/garden_fetch.h"
#include "garden/harvest_steal.h"
#include "garden/hoe_sow.h"
#include "garden/plot_rules.h"
#include "garden/tracker_rows.h"
#include "window/window_state.h"

namespace floravin {
namespace {

// The own garden's plots as the server has them now; none when the read failed.
std::optional<std::vector<PlotState>> ReadOwnPlots(RunContext& session, const GardenOwner& owner) {
  const GameAnswer answer = RequestGarden(session, owner);
  // A failed read is kept apart from a garden with nothing growing: the second clears the own
  // rows, while the first must not.
  if (answer.Text().empty()) return std::nullopt;
  return ReadGardenAnswer(answer.Document());
}

// Judges by the plots as they were before the rules ran, not by what the rules achieved. A ripe
// plot counts even if its harvest was refused or switched off, which costs one extra read.
bool RulesMayHaveChanged(const WindowState& window, const std::vector<PlotState>& plots) {
  for (const PlotState& plot : plots) {
    if (plot.stage == PlotStage::kRipe || plot.stage == PlotStage::kWithered) return true;
    if (plot.IsEmptyPlot() && window.Checked(kAutoSowBox)) return true;
  }
  return false;
}

void NoteOwnRows(RunContext& session, const GardenOwner& owner,
                 const std::vector<PlotState>& plots) {
  std::vector<TrackerRow> rows;
  for (const PlotState& plot : plots) {
    if (auto row = OwnTrackerRowFor(owner, plot)) rows.push_back(std::move(*row));
  }
  ReplaceOwnTrackerRows(session, std::move(rows));
}

}  // namespace

void GuardOwnPlots(RunContext& session, const GardenOwner& owner,
                   const std::vector<PlotState>& plots) {
  if (!session.window.Checked(kOwnGuardBox)) {
    // The empty list removes the own rows and leaves the friends' rows in place.
    ReplaceOwnTrackerRows(session, {});
    return;
  }
  if (RulesMayHaveChanged(session.window, plots)) {
    if (const auto now = ReadOwnPlots(session, owner)) {
      NoteOwnRows(session, owner, *now);
      return;
    }
  }
  NoteOwnRows(session, owner, plots);
}

bool HarvestGuardedPlot(RunContext& session, const TrackerRow& row) {
  if (!session.window.Checked(kOwnGuardBox) || !session.window.Checked(kOwnHarvestBox)) return true;
  // The row carries the soil noted when it was made, so the hoe and sowing after the harvest
  // choose a plant for the right kind of plot.
  return HarvestOrSteal(session, OwnGardenOwner(session), row.plotNo,
                        row.water ? PlotKind::kWater : PlotKind::kLand);
}

void RefreshOwnRows(RunContext& session) {
  if (!session.window.Checked(kOwnGuardBox)) return;
  const GardenOwner owner = OwnGardenOwner(session);
  if (const auto now = ReadOwnPlots(session, owner)) NoteOwnRows(session, owner, *now);
}

}  // namespace floravin
