#pragma once

#include <QWidget>
#include <filesystem>

#include "base/clock.h"

class QChartView;
class QLabel;

namespace floravin {

// The run statistics of the data folder: the last run's gold and experience over time (a panel
// each), its harvests and steals per hour, and its totals beside those of all runs. Reads the file
// afresh on each Refresh (the 刷新 button), so it can stay open while the program records.
class StatisticsWindow : public QWidget {
  Q_OBJECT
 public:
  StatisticsWindow(std::filesystem::path file, const Clock& clock, QWidget* parent = nullptr);

  void Refresh();
  // What the totals label shows (for tests).
  QString TotalsText() const;

 private:
  std::filesystem::path file_;
  const Clock& clock_;
  QLabel* totals_ = nullptr;
  QChartView* gold_ = nullptr;
  QChartView* experience_ = nullptr;
  QChartView* perHour_ = nullptr;
};

}  // namespace floravin
