/*
 * Links the window's settings and the game records to the figures of ComputeCropFigures. The table
 * and the CSV both start from CurrentCropConditions and work the figures out afresh; the table is
 * then sorted and turned into cells by CropRow, while the CSV skips the sort. SortCropFigures
 * takes its column numbers from the cell positions in CropRow, so a column moved in one must be
 * moved in the other.
 */
#include "gamedata/crop_strategy_view.h"

#include <algorithm>

#include "text/text_ops.h"
#include "window/options.h"

namespace floravin {

CropConditions CurrentCropConditions(const WindowState& window, const GameRecords& records) {
  // One read serves both figures, so level and gold come from the same state of the profile.
  const PlayerProfile profile = records.profile.Get();
  CropConditions conditions;
  conditions.level = profile.experienceLevel.value_or(0);
  conditions.gold = profile.gold.value_or(0);
  // Guarded, every crop is taken the second it ripens.
  conditions.visitMinutes = window.Checked(kOwnGuardBox) ? 0 : WholeNumber(window, kOwnVisitIntervalEdit);
  return conditions;
}

CropGoal ChosenCropGoal(const WindowState& window) {
  return window.Index(kCropGoalChoice) == 1 ? CropGoal::kExperience : CropGoal::kGold;
}

// A plant that is best for both goals gets both marks in the last cell, parted by a blank.
TableRow CropRow(const CropFigures& f) {
  std::string mark;
  if (f.bestForGold) mark = "★金币";
  if (f.bestForExperience) mark += mark.empty() ? "★经验" : " ★经验";
  return {std::to_string(f.plantId),
          f.name,
          std::to_string(f.level),
          std::to_string(f.seedPrice),
          std::to_string(f.growMinutes),
          std::to_string(f.cycleMinutes),
          std::to_string(f.goldPerCrop),
          std::to_string(f.experiencePerCrop),
          PerHourText(f.goldPerHour),
          PerHourText(f.experiencePerHour),
          std::string(AvailabilityText(f.availability)),
          mark};
}

void SortCropFigures(std::vector<CropFigures>& figures, int column) {
  auto number = [column](const CropFigures& f) -> double {
    switch (column) {
      case 0: return static_cast<double>(f.plantId);
      case 2: return static_cast<double>(f.level);
      case 3: return static_cast<double>(f.seedPrice);
      case 4: return static_cast<double>(f.growMinutes);
      case 5: return static_cast<double>(f.cycleMinutes);
      case 6: return static_cast<double>(f.goldPerCrop);
      case 7: return static_cast<double>(f.experiencePerCrop);
      case 8: return f.goldPerHour;
      case 9: return f.experiencePerHour;
      default: return 0;
    }
  };
  // Text columns compare the cells as shown, byte by byte, so the order is that of the UTF-8
  // codes. In column 11 the unmarked rows have an empty cell and come first.
  if (column == 1 || column == 10 || column == 11) {
    std::stable_sort(figures.begin(), figures.end(), [column](const auto& a, const auto& b) {
      const TableRow ra = CropRow(a), rb = CropRow(b);
      return ra[static_cast<std::size_t>(column)] < rb[static_cast<std::size_t>(column)];
    });
    return;
  }
  // A column outside the table, such as -1, leaves the rows in the order they came in.
  if (column < 0 || column > 11) return;
  const bool highestFirst = column >= 6 && column <= 9;
  // Compares the numbers, not their cells: as text "100" would come before "20", and rates of 8.44
  // and 8.41 would tie at "8.4". The stable sort lets equal rows keep shop order when called from
  // ShowCropStrategy.
  std::stable_sort(figures.begin(), figures.end(),
                   [&](const CropFigures& a, const CropFigures& b) {
                     return highestFirst ? number(a) > number(b) : number(a) < number(b);
                   });
}

void ShowCropStrategy(WindowState& window, const GameRecords& records) {
  std::vector<CropFigures> figures =
      ComputeCropFigures(records.shop.Get(), CurrentCropConditions(window, records));
  // Sorting has to come before the rows are built, since the cells no longer hold the exact rates.
  SortCropFigures(figures, window.Index(kCropSortChoice));
  std::vector<TableRow> rows;
  rows.reserve(figures.size());
  for (const CropFigures& f : figures) rows.push_back(CropRow(f));
  window.SetRows(kCropTable, std::move(rows), false);
  window.SetText(kCropCycleNote, window.Checked(kOwnGuardBox)
                                     ? "周期: 成熟即收"
                                     : "周期: 按" + window.Text(kOwnVisitIntervalEdit) + "分取整");
}

// Reads the records and settings at the time of the call, so it can differ from a table shown
// earlier.
std::string CropStrategyCsv(const WindowState& window, const GameRecords& records) {
  return CropFiguresCsv(
      ComputeCropFigures(records.shop.Get(), CurrentCropConditions(window, records)));
}

}  // namespace floravin
