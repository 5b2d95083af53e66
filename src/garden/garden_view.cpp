/*
 * Renders garden and tracker records as table rows, and adjusts the own garden's record after work
 * on a plot. ShowGarden and ShowTracker replace a whole list. The ShowOwnPlot functions set the
 * state expected after the action, without asking the server, through ChangeOwnPlot, which edits
 * one plot and redraws inside the same Change call so that list and record agree.
 */
#include "garden/garden_view.h"

#include "gamedata/plant_catalogue.h"
#include "text/text_ops.h"

namespace floravin {

std::string FriendGardenCaption(std::string_view name, std::int64_t number) {
  return std::string(name) + " (" + std::to_string(number) + ") 的花园";
}

namespace {

std::string YesNo(bool yes) { return yes ? "是" : "否"; }

// -1 stands for a count that is not set, which keeps it apart from a real 0; ReadPlot sets the
// counts for ripe plots only.
std::string Count(const std::optional<std::int64_t>& count) {
  return count ? std::to_string(*count) : "-1";
}

}  // namespace

std::string StageName(PlotStage stage, std::string_view code) {
  switch (stage) {
    case PlotStage::kWithered:
      return "枯萎";
    case PlotStage::kSeed:
      return "种子";
    case PlotStage::kSprout:
      return "小芽";
    case PlotStage::kLeaf:
      return "嫩叶";
    case PlotStage::kBud:
      return "花蕾";
    case PlotStage::kRipe:
      return "成熟";
    case PlotStage::kEmptyLand:
      return "空地";
    case PlotStage::kEmptyWater:
      return "水地";
    case PlotStage::kUnknown:
      // Goes on to the return below, which appends the server's code so that an unknown stage can
      // still be told: code 9 shows as 未知9.
      break;
  }
  return "未知" + std::string(code);
}

std::string StatusText(const PlotState& plot) {
  switch (plot.status) {
    case PlotStatus::kRipe:
      return std::string(kRipeStatusText);
    case PlotStatus::kStolenOut:
      return std::string(kStolenOutStatusText);
    case PlotStatus::kNotSown:
      return std::string(kNotSownStatusText);
    case PlotStatus::kGrowing:
      break;
  }
  // Only a growing plot gets this far. The seconds are printed unclamped, so a plot past its
  // ripening moment shows a negative number.
  if (!plot.secondsLeft) return std::string(kUnknownTimeStatusText);
  return std::to_string(*plot.secondsLeft) + " 秒";
}

TableRow PlotRow(const PlotState& plot) {
  // The cells are matched to the list's columns by position, so a change of order here needs the
  // same change there.
  return {std::to_string(plot.plotNo),
          plot.plantName,
          StageName(plot.stage, plot.stageCode),
          YesNo(plot.pests),
          YesNo(plot.shade),
          YesNo(plot.weeds),
          Count(plot.crop),
          Count(plot.stolen),
          Count(plot.left),
          StatusText(plot)};
}

void ShowGarden(WindowState& window, std::string_view list, const std::vector<PlotState>& plots,
                bool keepSelection) {
  std::vector<TableRow> rows;
  rows.reserve(plots.size());
  for (const PlotState& plot : plots) rows.push_back(PlotRow(plot));
  window.SetRows(list, std::move(rows), keepSelection);
}

TableRow TrackerTableRow(const TrackerRow& row) {
  return {std::to_string(row.serial),  row.friendName,          std::to_string(row.friendNumber),
          row.plantName,               std::to_string(row.plotNo), row.sownAt,
          row.ripeAt,                  std::to_string(row.secondsLeft)};
}

void ShowTracker(WindowState& window, const std::vector<TrackerRow>& rows) {
  std::vector<TableRow> table;
  table.reserve(rows.size());
  for (const TrackerRow& row : rows) table.push_back(TrackerTableRow(row));
  // The final true keeps the user's selection while the rows are replaced.
  window.SetRows(kTrackerList, std::move(table), true);
}

namespace {

// Changes plot plotNo of the own garden record and redraws the list in the same step.
template <typename Fn>
void ChangeOwnPlot(RunContext& session, std::int64_t plotNo, Fn&& change) {
  WindowState& window = session.window;
  // The plot is looked up by its number, not used as an index. A number the record lacks, as
  // before the first fetch, changes nothing and redraws nothing.
  session.records.ownGarden.Change([&](std::vector<PlotState>& plots) {
    for (PlotState& plot : plots) {
      if (plot.plotNo != plotNo) continue;
      change(plot);
      ShowGarden(window, kOwnGardenList, plots, true);
      return;
    }
  });
}

// A plot with nothing on it: no pests, shade, weeds, crop or time.
void Clear(PlotState& plot) {
  // Plot number, plant, water, stage and status are left alone. Callers must therefore set stage
  // and status themselves, and can still read water afterwards.
  plot.pests = plot.shade = plot.weeds = false;
  plot.crop.reset();
  plot.stolen.reset();
  plot.left.reset();
  plot.secondsLeft.reset();
  plot.ripeAt.reset();
  plot.sownAt.clear();
  plot.stageCode.clear();
}

}  // namespace

void ShowOwnPlotHarvested(RunContext& session, std::int64_t plotNo) {
  ChangeOwnPlot(session, plotNo, [](PlotState& plot) {
    Clear(plot);
    plot.stage = PlotStage::kWithered;
    plot.status = PlotStatus::kGrowing;
    // Clear has just emptied this; without the 0, StatusText would give the unknown-time text for
    // a growing plot instead of "0 秒". The plant's name stays in the row.
    plot.secondsLeft = 0;
  });
}

void ShowOwnPlotHoed(RunContext& session, std::int64_t plotNo) {
  ChangeOwnPlot(session, plotNo, [](PlotState& plot) {
    Clear(plot);
    // The type and the name lookup below use the same number and must change together.
    plot.plantType = 51;
    plot.plantName = PlantName("51");
    // Relies on Clear having kept water, so a hoed water plot stays one.
    plot.stage = plot.water ? PlotStage::kEmptyWater : PlotStage::kEmptyLand;
    plot.status = PlotStatus::kNotSown;
  });
}

void ShowOwnPlotSown(RunContext& session, std::int64_t plotNo, std::int64_t plant) {
  ChangeOwnPlot(session, plotNo, [plant](PlotState& plot) {
    Clear(plot);
    const std::string id = std::to_string(plant);
    plot.plantType = plant;
    plot.plantName = PlantName(id);
    plot.stage = PlotStage::kSeed;
    plot.status = PlotStatus::kGrowing;
    // Counts the full growing time from this moment: 90 minutes in the table give 5400 seconds.
    // sownAt and ripeAt stay empty, as Clear left them, since no server time is at hand here.
    plot.secondsLeft = TextToInt(PlantRipenMinutes(id)) * 60;
  });
}

}  // namespace floravin
