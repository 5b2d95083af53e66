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
#include <QPushButton>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

#include "log/run_statistics.h"

namespace floravin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

qint64 MinuteMs(std::int64_t minute) { return static_cast<qint64>(minute) * 60 * 1000; }

// Gold (left axis) and experience (right axis) at each minute a profile was read.
QChart* FiguresChart(const std::vector<StatsMinute>& minutes) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("金币与经验"));
  auto* gold = new QLineSeries;
  gold->setName(QStringLiteral("金币"));
  auto* experience = new QLineSeries;
  experience->setName(QStringLiteral("经验"));
  for (const StatsMinute& m : minutes) {
    if (m.gold) gold->append(static_cast<qreal>(MinuteMs(m.minute)), static_cast<qreal>(*m.gold));
    if (m.experience)
      experience->append(static_cast<qreal>(MinuteMs(m.minute)),
                         static_cast<qreal>(*m.experience));
  }
  chart->addSeries(gold);
  chart->addSeries(experience);

  auto* time = new QDateTimeAxis;
  time->setFormat(QStringLiteral("HH:mm"));
  time->setTitleText(QStringLiteral("时间"));
  if (!minutes.empty()) {
    const qint64 first = MinuteMs(minutes.front().minute);
    const qint64 last = std::max(MinuteMs(minutes.back().minute), first + 60 * 1000);
    time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
  }
  chart->addAxis(time, Qt::AlignBottom);
  auto* goldAxis = new QValueAxis;
  goldAxis->setTitleText(QStringLiteral("金币"));
  goldAxis->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(goldAxis, Qt::AlignLeft);
  auto* experienceAxis = new QValueAxis;
  experienceAxis->setTitleText(QStringLiteral("经验"));
  experienceAxis->setLabelFormat(QStringLiteral("%d"));
  chart->addAxis(experienceAxis, Qt::AlignRight);
  gold->attachAxis(time);
  gold->attachAxis(goldAxis);
  experience->attachAxis(time);
  experience->attachAxis(experienceAxis);
  // A flat line is drawn in the middle of a little range rather than on an edge.
  for (auto [series, axis] : {std::pair{gold, goldAxis}, std::pair{experience, experienceAxis}}) {
    const auto points = series->points();
    if (points.isEmpty()) continue;
    qreal low = points.front().y(), high = low;
    for (const QPointF& p : points) {
      low = std::min(low, p.y());
      high = std::max(high, p.y());
    }
    const qreal margin = std::max<qreal>((high - low) * 0.1, 5);
    axis->setRange(std::max<qreal>(0, low - margin), high + margin);
  }
  return chart;
}

// Harvests and steals (actions) per hour.
QChart* PerHourChart(const std::vector<StatsHour>& hours) {
  auto* chart = new QChart;
  chart->setTitle(QStringLiteral("每小时收获与偷取"));
  auto* harvests = new QBarSet(QStringLiteral("收获"));
  auto* steals = new QBarSet(QStringLiteral("偷取"));
  QStringList labels;
  qreal highest = 1;
  for (const StatsHour& h : hours) {
    *harvests << static_cast<qreal>(h.harvests);
    *steals << static_cast<qreal>(h.steals);
    highest = std::max<qreal>(highest, static_cast<qreal>(std::max(h.harvests, h.steals)));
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
  countAxis->setRange(0, highest + 1);
  countAxis->setTitleText(QStringLiteral("次数"));
  chart->addAxis(countAxis, Qt::AlignLeft);
  series->attachAxis(hourAxis);
  series->attachAxis(countAxis);
  return chart;
}

}  // namespace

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
  figures_ = new QChartView;
  figures_->setRenderHint(QPainter::Antialiasing);
  perHour_ = new QChartView;
  perHour_->setRenderHint(QPainter::Antialiasing);
  auto* refresh = new QPushButton(QStringLiteral("刷新"));
  refresh->setObjectName(QStringLiteral("统计_刷新"));
  connect(refresh, &QPushButton::clicked, this, &StatisticsWindow::Refresh);

  auto* side = new QVBoxLayout;
  side->addWidget(totals_, 1);
  side->addWidget(refresh);
  auto* charts = new QVBoxLayout;
  charts->addWidget(figures_, 1);
  charts->addWidget(perHour_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(side);
  layout->addLayout(charts, 1);
  Refresh();
}

QString StatisticsWindow::TotalsText() const { return totals_->text(); }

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
    text = QStringLiteral("本次运行") +
           (lastRun.empty() ? QString() : QStringLiteral(" (第 %1 次)").arg(lastRun.front().run)) +
           QStringLiteral(":\n") + Q(floravin::TotalsText(Totals(lastRun))) +
           QStringLiteral("\n所有运行合计:\n") + Q(floravin::TotalsText(Totals(allRuns)));
  }
  totals_->setText(text);
  // A chart view hands back the chart it showed; it is ours to delete.
  for (auto [view, chart] : {std::pair{figures_, FiguresChart(lastRun)},
                             std::pair{perHour_, PerHourChart(PerHour(lastRun))}}) {
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
  }
}

}  // namespace floravin
