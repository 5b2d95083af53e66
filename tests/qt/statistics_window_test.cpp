// The run statistics window and the crop table's sortable headers of the main window.
#include "qt/statistics_window.h"

#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QHeaderView>
#include <QLineSeries>
#include <QPushButton>
#include <QTreeWidget>
#include <QValueAxis>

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

// The tests index this list by position: gold at 0, experience at 1 and the hourly bars at 2. It
// follows the order of the window's child widgets, so rearranging the charts there changes what
// the tests look at.
std::vector<QChartView*> ChartViews(QWidget* window) {
  const QList<QChartView*> views = window->findChildren<QChartView*>();
  return std::vector<QChartView*>(views.begin(), views.end());
}

// The chart's only series, as a line; null when it has another number or kind.
QLineSeries* OnlyLine(QChartView* view) {
  const auto series = view->chart()->series();
  return series.size() == 1 ? qobject_cast<QLineSeries*>(series.front()) : nullptr;
}

// Gives null when the orientation has no axis, several axes, or one of another type, so a single
// ASSERT_NE in the caller covers all three.
template <typename Axis>
Axis* AxisOf(QChartView* view, Qt::Orientation orientation) {
  const auto axes = view->chart()->axes(orientation);
  return axes.size() == 1 ? qobject_cast<Axis*>(axes.front()) : nullptr;
}

// Records one run with events at 12:10, 12:40 and 13:20, then compares the window's text and
// charts with sums that can be worked out by hand.
TEST(StatisticsWindowTest, ShowsTheLastRunsSeriesAndTotals) {
  testing::TempFolder folder;
  const auto file = folder.Path() / "statistics.sqlite";
  ManualClock clock{LocalTime{2026, 12, 14, 12, 10, 0}};
  {
    // The recorder lives only in this block, so it is gone before the window opens the same file.
    auto stats = RunStatistics::Open(file, clock, RunStatistics::Mode::kRecord);
    ASSERT_NE(stats, nullptr);
    // The first two figures are the gold and experience readings that the line charts plot.
    stats->Figures(5000, 300, 10);
    stats->Count(RunEvent::kHarvest, 20, 120);
    stats->Count(RunEvent::kSteal, 4, 400);
    clock.Advance(30min);
    stats->Count(RunEvent::kSteal, 2, 12);
    // The gold readings agree with the counted values: 5000 + 120 + 400 + 12 = 5532 here, and
    // another 1044 makes 6576 at the end. That is why the income line and the gold difference
    // below both come to 1576.
    stats->Figures(5532, 310, 11);
    clock.Advance(40min);
    stats->Count(RunEvent::kHarvest, 18, 1044);
    stats->Figures(6576, 335, 12);
  }
  StatisticsWindow window(file, clock);
  window.show();
  testing::Settle();

  const QString totals = window.TotalsText();
  // Two harvest events with 20 + 18 = 38 pieces, worth 120 + 1044 = 1164. The steals add up the
  // same way: 4 + 2 = 6 pieces, worth 400 + 12 = 412.
  EXPECT_TRUE(totals.contains("  收获: 2 次, 38 件, 价值 1164 金币")) << totals.toStdString();
  EXPECT_TRUE(totals.contains("  偷取: 2 次, 6 件, 价值 412 金币")) << totals.toStdString();
  EXPECT_TRUE(totals.contains("  金币: 5000 -> 6576 (+1576)")) << totals.toStdString();

  EXPECT_TRUE(totals.contains("  收入: 收获 1164 + 偷取 412 + 出售 0 = 1576 金币"))
      << totals.toStdString();

  const auto views = ChartViews(&window);
  ASSERT_EQ(views.size(), 3u);
  // Gold and experience, a panel each: one point per reading.
  const auto* gold = OnlyLine(views[0]);
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(gold->name(), "金币");
  ASSERT_EQ(gold->count(), 3);
  // Index 2 is the last of the three readings, taken at 13:20.
  EXPECT_EQ(gold->at(2).y(), 6576);
  const auto* experience = OnlyLine(views[1]);
  ASSERT_NE(experience, nullptr);
  EXPECT_EQ(experience->name(), "经验");
  ASSERT_EQ(experience->count(), 3);
  EXPECT_EQ(experience->at(2).y(), 335);
  EXPECT_NE(gold->color(), experience->color());
  // Harvests and steals per hour: 12:00 and 13:00 (local time).
  const auto bars = views[2]->chart()->series();
  ASSERT_EQ(bars.size(), 1);
  const auto sets = qobject_cast<QBarSeries*>(bars[0])->barSets();
  ASSERT_EQ(sets.size(), 2);
  EXPECT_EQ(sets[0]->label(), "收获");
  ASSERT_EQ(sets[0]->count(), 2);
  // Bars count events, not pieces. Each hour has one harvest, while both steals (12:10 and 12:40)
  // fall in the first hour, giving 2 and 0.
  EXPECT_EQ(sets[0]->at(0), 1);
  EXPECT_EQ(sets[0]->at(1), 1);
  EXPECT_EQ(sets[1]->at(0), 2);
  EXPECT_EQ(sets[1]->at(1), 0);

  // An unset variable reads as an empty string, so the picture is saved only on request and no
  // check depends on it.
  const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    window.grab().save(dir + "/statistics_window_sample.png");
  }

  // 刷新 reads the file again: a later event shows.
  {
    // Opening the file again for recording adds to what the first block stored, while the window
    // stays open on it.
    auto stats = RunStatistics::Open(file, clock, RunStatistics::Mode::kRecord);
    stats->Count(RunEvent::kCare, 1, 0);
  }
  // click() runs the button's handler before it returns, so the new text can be read straight
  // away.
  window.findChild<QPushButton*>("统计_刷新")->click();
  EXPECT_TRUE(window.TotalsText().contains("所有运行合计")) << window.TotalsText().toStdString();
  EXPECT_TRUE(window.TotalsText().contains("  照料: 1 次")) << window.TotalsText().toStdString();
}

// A one-minute run in which gold and experience did not change: both are drawn (with a marker
// on every reading), on round ticks around the value, and the time axis ticks two different
// minutes.
TEST(StatisticsWindowTest, AShortFlatRunIsDrawnWithMarkersOnRoundTicks) {
  testing::TempFolder folder;
  const auto file = folder.Path() / "statistics.sqlite";
  ManualClock clock{LocalTime{2026, 12, 14, 19, 40, 0}};
  {
    auto stats = RunStatistics::Open(file, clock, RunStatistics::Mode::kRecord);
    ASSERT_NE(stats, nullptr);
    stats->Figures(5000, 1802, 10);
    // The clock moves but the figures stay the same, giving two readings at 19:40 and 19:41 with
    // no height between them.
    clock.Advance(1min);
    stats->Figures(5000, 1802, 10);
  }
  StatisticsWindow window(file, clock);
  window.show();
  testing::Settle();
  const auto views = ChartViews(&window);
  ASSERT_EQ(views.size(), 3u);
  struct Case {
    const char* name;
    qreal low, high;
    int ticks;
  };
  // The tick count includes both ends, so five ticks make four steps: (5100 - 4900) / 4 = 50 for
  // gold and (1840 - 1760) / 4 = 20 for experience. The experience value 1802 lies just beside the
  // tick at 1800, not on it.
  const Case cases[] = {{"金币", 4900, 5100, 5}, {"经验", 1760, 1840, 5}};
  // Only the two line charts are checked; the bar chart at index 2 has no case.
  for (std::size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const auto* line = OnlyLine(views[i]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), QString::fromUtf8(c.name));
    EXPECT_EQ(line->count(), 2);
    EXPECT_TRUE(line->pointsVisible());
    auto* values = AxisOf<QValueAxis>(views[i], Qt::Vertical);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->min(), c.low);
    EXPECT_EQ(values->max(), c.high);
    EXPECT_EQ(values->tickCount(), c.ticks);
    auto* time = AxisOf<QDateTimeAxis>(views[i], Qt::Horizontal);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->format(), "HH:mm");
    EXPECT_EQ(time->min().toString("HH:mm"), "19:40");
    EXPECT_EQ(time->max().toString("HH:mm"), "19:41");
    // One tick at each end. With labels in whole minutes, a third tick between 19:40 and 19:41
    // would repeat one of them.
    EXPECT_EQ(time->tickCount(), 2);
  }
  const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR");
  if (!dir.isEmpty()) {
    QDir().mkpath(dir);
    window.grab().save(dir + "/statistics_window_flat_minute.png");
  }
}

// Nothing is recorded here, so the file does not exist. The window must still be built with its
// three charts and put the message where the totals would stand.
TEST(StatisticsWindowTest, AMissingFileIsSaidInTheWindow) {
  testing::TempFolder folder;
  ManualClock clock;
  StatisticsWindow window(folder.Path() / "statistics.sqlite", clock);
  EXPECT_TRUE(window.TotalsText().startsWith("还没有统计数据: ")) << window.TotalsText().toStdString();
  EXPECT_EQ(ChartViews(&window).size(), 3u);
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
  // Collects every input the binder reports, so the size check below also catches a header click
  // that is reported twice.
  window.Binder().OnAny([&inputs](const ControlInput& input) { inputs.push_back(input); });

  auto* table = window.findChild<QTreeWidget*>(QString::fromStdString(std::string(kCropTable)));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->headerItem()->text(9), "经验/时");
  // Emits the header's signal directly instead of simulating a mouse click. The section number
  // becomes the sort choice unchanged: column 9 selects index 9.
  emit table->header()->sectionClicked(9);
  EXPECT_EQ(state.Index(kCropSortChoice), 9);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].control, kCropSortChoice);
  EXPECT_EQ(inputs[0].event, ControlEvent::ItemChosen);

  testing::TempFolder folder;
  // Comes before the click, since it tells the main window which file and clock to use for the
  // statistics. The file is absent, and the window is still expected to open.
  window.SetStatisticsFile(folder.Path() / "statistics.sqlite", clock);
  window.findChild<QPushButton*>(QString::fromStdString(std::string(kStatisticsButton)))->click();
  ASSERT_NE(window.Statistics(), nullptr);
  EXPECT_TRUE(window.Statistics()->isVisible());
}

}  // namespace
}  // namespace floravin
