#include "garden/garden_view.h"

namespace floravin {
namespace {

std::string YesNo(bool yes) { return yes ? "是" : "否"; }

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
  if (!plot.secondsLeft) return std::string(kUnknownTimeStatusText);
  return std::to_string(*plot.secondsLeft) + " 秒";
}

TableRow PlotRow(const PlotState& plot) {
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
  window.SetRows(kTrackerList, std::move(table), true);
}

}  // namespace floravin
