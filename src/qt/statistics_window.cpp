/*
 * Builds three charts and a text of totals from a statistics file and shows them side by side in a
 * window. The constructor lays out empty chart views and then calls Refresh, which the button also
 * triggers. Refresh opens the file, copies out the minutes of the last run and of all runs, and
 * rebuilds the charts from scratch. The chart helpers share no state: they take plain vectors,
 * work out their own ranges and return a new chart that the view takes over.
 */
#include "qt/statistics_window.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <optional>

#include "log/chart_scales.h"
#include "log/run_statistics.h"

namespace floravin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Minutes since the epoch to the milliseconds that QDateTime takes; the cast keeps the product in
// 64 bits, as minute 28000000 already gives 1680000000000.
qint64 MinuteMs(std::int64_t minute) { return static_cast<qint64>(minute) * 60 * 1000; }

// One figure (gold or experience) at each minute it was read (a run's opening reading too),
// on round ticks, every reading marked so that a flat or single reading shows too; the time
// axis ticks whole minutes (no two labels alike).
QChart* FigureChart(const std::vector<StatsMinute>& minutes, const QString& name,
                    std::optional<std::int64_t> StatsMinute::*figure,
                    std::optional<std::int64_t> StatsMinute::*opening, const QColor& colour) {
  auto* chart = new QChart;
  chart->setTitle(name);
  chart->legend()->hide();
  auto* series = new QLineSeries;
  series->setName(name);
  QPen pen(colour);
  pen.setWidth(2);
  series->setPen(pen);
  series->setColor(colour);
  series->setPointsVisible(true);
  series->setMarkerSize(7);
  // Empty until the first point is added. The add lambda sets low and high together, so testing
  // low later covers both.
  std::optional<std::int64_t> low, high;
  std::optional<std::int64_t> firstMinute, lastMinute;
  for (const StatsMinute& m : minutes) {
    // The member pointer picks the figure, so the same code draws gold and experience. A minute
    // without a reading adds no point, and the line runs straight across the gap.
    const std::optional<std::int64_t>& value = m.*figure;
    if (!value) continue;
    const auto add = [&](std::int64_t point) {
      series->append(static_cast<qreal>(MinuteMs(m.minute)), static_cast<qreal>(point));
      low = low ? std::min(*low, point) : point;
      high = high ? std::max(*high, point) : point;
    };
    // A run's first reading, then the last of its minute: what the first minute gained shows.
    const std::optional<std::int64_t>& first = m.*opening;
    // Both points share the minute's x position: an opening of 100 and a last reading of 130 draw
    // a vertical step, while equal readings leave one point.
    if (first && *first != *value) add(*first);
    add(*value);
    if (!firstMinute) firstMinute = m.minute;
    lastMinute = m.minute;
  }
  chart->addSeries(series);

  auto* time = new QDateTimeAxis;
  time->setTitleText(QStringLiteral("时间"));
  time->setFormat(QStringLiteral("HH:mm"));
  // The axis spans the whole run, also where no profile was read.
  if (!minutes.empty()) {
    // Takes front and back as the run's first and last minute. With minutes 100 to 160 and
    // readings from 110 to 150 the axis covers 100 to 160; with no reading at all value_or falls
    // back to the run's own ends.
    firstMinute = std::min(firstMinute.value_or(minutes.front().minute), minutes.front().minute);
    lastMinute = std::max(lastMinute.value_or(minutes.back().minute), minutes.back().minute);
  }
  // Unset when the run has no minutes; the axis then keeps its default range.
  if (firstMinute) {
    // Local time's distance from UTC, 480 minutes at UTC+8, handed to the scale along with the UTC
    // minutes. It is taken at the first minute and used for the whole axis.
    const qint64 offsetMinutes =
        QDateTime::fromMSecsSinceEpoch(MinuteMs(*firstMinute)).offsetFromUtc() / 60;
    // Labels the half-width panel holds unshortened: four "HH:mm", three "M-d HH:mm".
    TimeScale scale = NiceTimeScale(*firstMinute, *lastMinute, offsetMinutes, 4);
    // From a full day (1440 minutes) on, "HH:mm" alone could name two different ticks, so the date
    // joins the label. The scale is worked out again because the longer labels leave room for
    // fewer of them.
    if (scale.end - scale.start >= 24 * 60) {
      scale = NiceTimeScale(*firstMinute, *lastMinute, offsetMinutes, 3);
      time->setFormat(QStringLiteral("M-d HH:mm"));
    }
    time->setRange(QDateTime::fromMSecsSinceEpoch(MinuteMs(scale.start)),
                   QDateTime::fromMSecsSinceEpoch(MinuteMs(scale.end)));
    // Both ends carry a tick, hence the one added: 60 minutes in steps of 15 make 5 ticks. Without
    // it the ticks would fall between the round steps.
    time->setTickCount(static_cast<int>((scale.end - scale.start) / scale.stepMinutes) + 1);
  }
  chart->addAxis(time, Qt::AlignBottom);
  auto* values = new QValueAxis;
  values->setTitleText(name);
  values->setLabelFormat(QStringLiteral("%d"));
  values->setLabelsColor(colour.darker(130));
  if (low) {
    const ValueScale scale = WithRoomForMarkers(NiceValueScale(*low, *high), *low, *high);
    values->setRange(static_cast<qreal>(scale.low), static_cast<qreal>(scale.high));
    values->setTickCount(static_cast<int>((scale.high - scale.low) / scale.step) + 1);
  }
  // The chart must hold both the series and an axis before the series can be attached to that
  // axis, so the attachAxis calls come last. The chart owns all of them from here on.
  chart->addAxis(values, Qt::AlignLeft);
  series->attachAxis(time);
  series->attachAxis(values);
  return chart;
}

// Harvests and steals (actions) per hour.
QChart* PerHourChart(const std::vector<StatsHour>& hours) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("每小时收获与偷取"));
  auto* harvests = new QBarSet(QStringLiteral("收获"));
  auto* steals = new QBarSet(QStringLiteral("偷取"));
  QStringList labels;
  // Starts at 1 so that a run without hours, or with nothing but zeros, still gives the count axis
  // a range above zero.
  qreal highest = 1;
  for (const StatsHour& h : hours) {
    *harvests << static_cast<qreal>(h.harvests);
    *steals << static_cast<qreal>(h.steals);
    // The two bars of an hour stand side by side and are not stacked, so the taller one sets the
    // height, not their sum.
    highest = std::max<qreal>(highest, static_cast<qreal>(std::max(h.harvests, h.steals)));
    // The hour counts from the epoch: times 60 it is a minute for MinuteMs, and QDateTime turns
    // that into local time for the label.
    labels << QDateTime::fromMSecsSinceEpoch(MinuteMs(h.hour * 60)).toString(QStringLiteral("HH:00"));
  }
  auto* series = new QBarSeries;
  series->append(harvests);
  series->append(steals);
  chart->addSeries(series);
  auto* hourAxis = new QBarCategoryAxis;
  hourAxis->append(labels);
  chart->addAxis(hourAxis, Qt::AlignBottom);
  auto* countAxis = new QValueAxis;
  countAxis->setLabelFormat(QStringLiteral("%d"));
  const ValueScale counts = NiceValueScale(0, static_cast<std::int64_t>(highest));
  countAxis->setRange(static_cast<qreal>(counts.low), static_cast<qreal>(counts.high));
  countAxis->setTickCount(static_cast<int>((counts.high - counts.low) / counts.step) + 1);
  countAxis->setTitleText(QStringLiteral("次数"));
  chart->addAxis(countAxis, Qt::AlignLeft);
  series->attachAxis(hourAxis);
  series->attachAxis(countAxis);
  return chart;
}

}  // namespace

// Keeps a reference to clock, which must outlive the window; Refresh uses it again on every call.
StatisticsWindow::StatisticsWindow(std::filesystem::path file, const Clock& clock,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), file_(std::move(file)), clock_(clock) {
  setObjectName(QStringLiteral("统计窗口"));
  setWindowTitle(QStringLiteral("运行统计 - Floravin"));
  resize(900, 600);
  totals_ = new QLabel;
  totals_->setObjectName(QStringLiteral("统计_合计"));
  totals_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  totals_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  gold_ = new QChartView;
  gold_->setRenderHint(QPainter::Antialiasing);
  experience_ = new QChartView;
  experience_->setRenderHint(QPainter::Antialiasing);
  perHour_ = new QChartView;
  perHour_->setRenderHint(QPainter::Antialiasing);
  auto* refresh = new QPushButton(QStringLiteral("刷新"));
  refresh->setObjectName(QStringLiteral("统计_刷新"));
  connect(refresh, &QPushButton::clicked, this, &StatisticsWindow::Refresh);

  auto* side = new QVBoxLayout;
  // The stretch gives the label the spare height, which keeps the button at the bottom.
  side->addWidget(totals_, 1);
  side->addWidget(refresh);
  auto* charts = new QVBoxLayout;
  auto* figures = new QHBoxLayout;
  figures->addWidget(gold_, 1);
  figures->addWidget(experience_, 1);
  charts->addLayout(figures, 1);
  charts->addWidget(perHour_, 1);
  // Installing this layout on the window makes the window the parent of the widgets created above
  // without one, so it deletes them.
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(side);
  layout->addLayout(charts, 1);
  // Last, because Refresh writes to the label and the three views.
  Refresh();
}

QString StatisticsWindow::TotalsText() const { return totals_->text(); }

// The statistics object lives only for this call. When the file is missing or cannot be opened,
// both vectors stay empty: the label shows the reason and the charts are replaced by empty ones,
// so no old figures remain.
void StatisticsWindow::Refresh() {
  std::vector<StatsMinute> lastRun, allRuns;
  std::string error;
  std::unique_ptr<RunStatistics> stats;
  if (std::filesystem::exists(file_)) {
    stats = RunStatistics::Open(file_, clock_, RunStatistics::Mode::kRead, &error);
  } else {
    error = "还没有统计数据: " + file_.string();
  }
  if (stats) {
    allRuns = stats->Minutes();
    if (const auto last = stats->LastRun()) lastRun = stats->Minutes(*last);
  }
  QString text;
  if (!stats) {
    text = Q(error);
  } else {
    // The namespace is spelled out because a plain TotalsText here would find the member function,
    // which takes no arguments. The run number comes from the run's first minute and is left out
    // when there is none.
    text = QStringLiteral("本次运行") +
           (lastRun.empty() ? QString() : QStringLiteral(" (第 %1 次)").arg(lastRun.front().run)) +
           QStringLiteral(":\n") + Q(floravin::TotalsText(Totals(lastRun))) +
           QStringLiteral("\n所有运行合计:\n") + Q(floravin::TotalsText(Totals(allRuns)));
  }
  totals_->setText(text);
  // A chart view hands back the chart it showed; it is ours to delete.
  const QColor goldColour(0xC8, 0x8A, 0x00);
  const QColor experienceColour(0x1E, 0x6F, 0xC8);
  // The list builds all three charts before the first view is changed.
  for (auto [view, chart] :
       {std::pair{gold_,
                  FigureChart(lastRun, QStringLiteral("金币"), &StatsMinute::gold,
                              &StatsMinute::openingGold, goldColour)},
        std::pair{experience_,
                  FigureChart(lastRun, QStringLiteral("经验"), &StatsMinute::experience,
                              &StatsMinute::openingExperience, experienceColour)},
        std::pair{perHour_, PerHourChart(PerHour(lastRun))}}) {
    // The old chart is fetched before setChart replaces it and deleted afterwards, when the view
    // no longer uses it. On the first call this is the empty chart that a QChartView creates for
    // itself.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
  }
}

}  // namespace floravin
