#include "automation/garden_countdown.h"

#include <string_view>
#include <vector>

#include "garden/garden_view.h"

namespace floravin {
namespace {

void CountDown(WindowState& window, SharedRecord<std::vector<PlotState>>& record,
               std::string_view list) {
  record.Change([&window, list](std::vector<PlotState>& plots) {
    bool counted = false;
    for (PlotState& plot : plots) {
      if (plot.status != PlotStatus::kGrowing || !plot.secondsLeft || *plot.secondsLeft <= 0) {
        continue;
      }
      --*plot.secondsLeft;
      // Ripe now: the row says so rather than "花蕾 0 秒" until the next fetch.
      if (*plot.secondsLeft == 0 && plot.stage != PlotStage::kWithered) {
        plot.stage = PlotStage::kRipe;
        plot.status = PlotStatus::kRipe;
      }
      counted = true;
    }
    // The view is written in the same step as its record.
    if (counted) ShowGarden(window, list, plots, true);
  });
}

}  // namespace

void CountDownGardens(RunContext& session) {
  CountDown(session.window, session.records.ownGarden, kOwnGardenList);
  CountDown(session.window, session.records.friendGarden, kFriendGardenList);
}

}  // namespace floravin
