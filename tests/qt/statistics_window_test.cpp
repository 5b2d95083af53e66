// The run statistics window and the crop table's sortable headers of the main window.
#include "qt/statistics_window.h"

#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineSeries>
#include <QPushButton>
#include <QTreeWidget>

#include "gamedata/crop_strategy_view.h"
#include "qt/main_window.h"
#include "gui_test_helpers.h"
#include "log/run_statistics.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

std::vector<QChartView*> ChartViews(QWidget* window) {
  const QList<QChartView*> views = window->findChildren<QChartView*>();
  return std::vector<QChartView*>(views.begin(), views.end());
}

TEST(StatisticsWindowTest, ShowsTheLastRunsSeriesAndTotals) {
  testing::TempFolder folder;
  const auto file = folder.Path() / "statistics.sqlite";
  ManualClock clock{LocalTime{2026, 12, 14, 12, 10, 0}};
  {
    auto stats = RunStatistics::Open(file, clock, RunStatistics::Mode::kRecord);
    ASSERT_NE(stats, nullptr);
    stats->Figures(5000, 300, 10);
    stats->Count(RunEvent::kHarvest, 20, 120);
    stats->Count(RunEvent::kSteal, 4, 400);
    clock.Advance(30min);
    stats->Count(RunEvent::kSteal, 2, 12);
    stats->Figures(5532, 310, 11);
    clock.Advance(40min);
    stats->Count(RunEvent::kHarvest, 18, 1044);
    stats->Figures(6576, 335, 12);
  }
  StatisticsWindow window(file, clock);
  window.show();
  testing::Settle();

  const QString totals = window.TotalsText();
  EXPECT_TRUE(totals.contains("  收获: 2 次, 38 件, 价值 1164 金币")) << totals.toStdString();
  EXPECT_TRUE(totals.contains("  偷取: 2 次, 6 件, 价值 412 金币")) << totals.toStdString();
  EXPECT_TRUE(totals.contains("  金币: 5000 -> 6576 (+1576)")) << totals.toStdString();

  const auto views = ChartViews(&window);
  ASSERT_EQ(views.size(), 2u);
  // Gold and experience: one point per reading.
  const auto lines = views[0]->chart()->series();
  ASSERT_EQ(lines.size(), 2);
  const auto* gold = qobject_cast<QLineSeries*>(lines[0]);
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->name(), "金币");
  ASSERT_EQ(gold->count(), 3);
  EXPECT_EQ(gold->at(2).y(), 6576);
  // Harvests and steals per hour: 12:00 and 13:00 (local time).
  const auto bars = views[1]->chart()->series();
  ASSERT_EQ(bars.size(), 1);
  const auto sets = qobject_cast<QBarSeries*>(bars[0])->barSets();
  ASSERT_EQ(sets.size(), 2);
  EXPECT_EQ(sets[0]->label(), "收获");
  ASSERT_EQ(sets[0]->count(), 2);
  EXPECT_EQ(sets[0]->at(0), 1);
  EXPECT_EQ(sets[0]->at(1), 1);
  EXPECT_EQ(sets[1]->at(0), 2);
  EXPECT_EQ(sets[1]->at(1), 0);

  const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    window.grab().save(dir + "/statistics_window_sample.png");
  }

  // 刷新 reads the file again: a later event shows.
  {
    auto stats = RunStatistics::Open(file, clock, RunStatistics::Mode::kRecord);
    stats->Count(RunEvent::kCare, 1, 0);
  }
  window.findChild<QPushButton*>("统计_刷新")->click();
  EXPECT_TRUE(window.TotalsText().contains("所有运行合计")) << window.TotalsText().toStdString();
  EXPECT_TRUE(window.TotalsText().contains("  照料: 1 次")) << window.TotalsText().toStdString();
}

TEST(StatisticsWindowTest, AMissingFileIsSaidInTheWindow) {
  testing::TempFolder folder;
  ManualClock clock;
  StatisticsWindow window(folder.Path() / "statistics.sqlite", clock);
  EXPECT_TRUE(window.TotalsText().startsWith("还没有统计数据: ")) << window.TotalsText().toStdString();
  EXPECT_EQ(ChartViews(&window).size(), 2u);
}

TEST(StatisticsWindowTest, CropTableHeadersChooseTheSortAndTheButtonOpensTheStatistics) {
  ManualClock clock{LocalTime{2026, 12, 14, 12, 10, 0}};
  ActivityLog log(clock);
  WindowState state;
  FillInitialState(MainWindowLayout(), state);
  ScriptedDialogs dialogs;
  testing::RecordingShell shell;
  MainWindow window(state, log, dialogs, shell);
  std::vector<ControlInput> inputs;
  window.Binder().OnAny([&inputs](const ControlInput& input) { inputs.push_back(input); });

  auto* table = window.findChild<QTreeWidget*>(QString::fromStdString(std::string(kCropTable)));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->headerItem()->text(9), "经验/时");
  emit table->header()->sectionClicked(9);
  EXPECT_EQ(state.Index(kCropSortChoice), 9);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].control, kCropSortChoice);
  EXPECT_EQ(inputs[0].event, ControlEvent::ItemChosen);

  testing::TempFolder folder;
  window.SetStatisticsFile(folder.Path() / "statistics.sqlite", clock);
  window.findChild<QPushButton*>(QString::fromStdString(std::string(kStatisticsButton)))->click();
  ASSERT_NE(window.Statistics(), nullptr);
  EXPECT_TRUE(window.Statistics()->isVisible());
}

}  // namespace
}  // namespace floravin
