/*
 * Builds the main window and joins its controls to the state, the log and the window's own
 * handlers. Button clicks arrive through the binder, tray clicks through TrayClicked, and the
 * decisions on hiding, tray clicks and exit come from free functions whose results are carried out
 * here. Closing the window goes through the exit question unless the program is already ending.
 * Once KeepLayoutIn has run, moves, resizes and column changes restart one timer that ends in
 * SaveLayout, and an accepted close saves as well.
 */
#include "qt/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

#include "gamedata/crop_strategy_view.h"
#include "gamedata/friend_list_view.h"
#include "graphics/banner_ripple.h"
#include "handlers/friend_skipping.h"
#include "handlers/main_window_actions.h"
#include "qt/activity_log_view.h"
#include "qt/ripple_banner.h"
#include "qt/statistics_window.h"
#include "settings/window_layout_settings.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

// A small drawn rose, for as long as no icon file is given.
QIcon DrawnRoseIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x3a, 0x9a, 0x3a));
  QPainterPath leaf;
  leaf.moveTo(16, 30);
  leaf.quadTo(2, 26, 6, 16);
  leaf.quadTo(14, 20, 16, 30);
  painter.drawPath(leaf);
  painter.setBrush(QColor(0xd8, 0x1b, 0x60));
  painter.drawEllipse(QRectF(7, 3, 19, 19));
  painter.setPen(QPen(QColor(0x88, 0x0e, 0x3a), 2));
  painter.setBrush(Qt::NoBrush);
  // Qt counts arc angles in sixteenths of a degree: this one starts at 30 degrees and sweeps 270
  // counter-clockwise.
  painter.drawArc(QRectF(11, 7, 11, 11), 30 * 16, 270 * 16);
  painter.drawArc(QRectF(14, 10, 5, 5), 200 * 16, 250 * 16);
  return QIcon(pixmap);
}

}  // namespace

MainWindow::MainWindow(WindowState& state, ActivityLog& log, UserDialogs& dialogs,
                       ShellOpener& shell, QWidget* parent)
    : QWidget(parent),
      state_(state),
      log_(log),
      dialogs_(dialogs),
      shell_(shell),
      icon_(DrawnRoseIcon()),
      endProgram_([] { QCoreApplication::quit(); }) {
  ControlWidgets widgets = BuildWindow(MainWindowLayout(), this);
  // Looked up while widgets still holds the controls: the binder takes the map over below, and
  // both the log view and the ripple need theirs first.
  auto* logBox = qobject_cast<QPlainTextEdit*>(widgets.at(std::string(kLogBox)));
  banner_ = AttachRipple(widgets, MainWindowLayout(), kMainBanner, kMainRippleTimer);
  binder_ = std::make_unique<WindowBinder>(this, std::move(widgets), state_);
  logView_ = std::make_unique<ActivityLogView>(log_, logBox);
  setWindowIcon(icon_);
  // From here on the program ends only through the exit question: a message box closed
  // while the window sits in the tray must not end it as the "last window".
  QGuiApplication::setQuitOnLastWindowClosed(false);

  binder_->On(kClearLogButton, ControlEvent::Clicked, [this](const ControlInput&) { ClearLog(); });
  binder_->On(kHideButton, ControlEvent::Clicked, [this](const ControlInput&) { HideToTray(); });
  // A click on a column header of the crop table sorts by that column, as choosing the
  // column in the sort choice does.
  auto* cropTable = qobject_cast<QTreeWidget*>(Control(kCropTable));
  auto* cropSort = qobject_cast<QComboBox*>(Control(kCropSortChoice));
  if (cropTable && cropSort) {
    cropTable->header()->setSectionsClickable(true);
    connect(cropTable->header(), &QHeaderView::sectionClicked, this, [cropSort](int column) {
      // The column number doubles as the entry's index, so the choice must list its entries in the
      // table's column order: a click on the third header gives 2 and selects the third entry.
      if (column < 0 || column >= cropSort->count()) return;
      cropSort->setCurrentIndex(column);
      // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so it
      // is emitted by hand for handlers that listen to it.
      emit cropSort->activated(column);
    });
  }
  binder_->On(kStatisticsButton, ControlEvent::Clicked,
              [this](const ControlInput&) { ShowStatistics(); });
  // A friend's context menu skips it or takes it back into the sweep.
  for (const std::string_view tree : {kBasicFriendTree, kFriendTree})
    binder_->SetTreeMenu(tree, FriendTreeMenu);
}

void MainWindow::SetStatisticsFile(std::filesystem::path file, const Clock& clock) {
  statisticsFile_ = std::move(file);
  // Only the address is kept, so the clock must outlive its use here. A set pointer is also what
  // lets ShowStatistics open the window.
  statisticsClock_ = &clock;
}

StatisticsWindow* MainWindow::Statistics() const { return statistics_.data(); }

void MainWindow::ShowStatistics() {
  if (!statisticsClock_) return;
  if (!statistics_) {
    statistics_ = new StatisticsWindow(statisticsFile_, *statisticsClock_, this);
    // Closing deletes the window and the QPointer turns null, so the next call builds a new one;
    // while it is still open, it is refreshed and brought forward instead.
    statistics_->setAttribute(Qt::WA_DeleteOnClose);
  } else {
    statistics_->Refresh();
  }
  statistics_->show();
  statistics_->raise();
  statistics_->activateWindow();
}

MainWindow::~MainWindow() {
  // The binder and the log view go before the widgets they point at.
  logView_.reset();
  binder_.reset();
}

void MainWindow::ShowTrayIcon() {
  if (!tray_) {
    tray_ = new QSystemTrayIcon(icon_, this);
    QString tip = QString::fromStdString(TrayTooltip());
    // The tooltip text may carry CRLF line ends; Qt needs only the line feed.
    tip.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    tray_->setToolTip(tip);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
              if (reason == QSystemTrayIcon::Trigger) TrayClicked(TrayClick::Left);
              if (reason == QSystemTrayIcon::Context) TrayClicked(TrayClick::Right);
            });
  }
  tray_->show();
}

void MainWindow::RemoveTrayIcon() {
  // The icon object is hidden, not deleted, so ShowTrayIcon can show it again without connecting
  // its clicks twice.
  if (tray_) tray_->hide();
}

bool MainWindow::ShowTrayMessage(const std::string& title, const std::string& text) {
  // TrayUsable comes first because it also rules out a null tray_, which is used below.
  if (!TrayUsable() || !QSystemTrayIcon::supportsMessages()) return false;
  tray_->showMessage(QString::fromStdString(title), QString::fromStdString(text),
                     QSystemTrayIcon::Warning);
  return true;
}

void MainWindow::SetProgramIcon(const QIcon& icon) {
  icon_ = icon;
  setWindowIcon(icon_);
  if (tray_) tray_->setIcon(icon_);
}

void MainWindow::SetEndProgram(std::function<void()> endProgram) {
  endProgram_ = std::move(endProgram);
}

// The leading :: reaches the free function; the bare name would find this member, which takes no
// arguments.
void MainWindow::ClearLog() { ::floravin::ClearLog(state_, log_); }

bool MainWindow::TrayUsable() const {
  return tray_ && tray_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void MainWindow::HideToTray() {
  // Without a usable tray icon a hidden window could not be brought back by a click, so the answer
  // depends on TrayUsable; the other mode only minimises.
  if (::floravin::HideToTray(dialogs_, TrayUsable()) == HideMode::MinimiseAndHide) {
    MinimiseAndHide();
  } else {
    showMinimized();
  }
}

void MainWindow::TrayClicked(TrayClick click) {
  switch (TrayClickAction(click)) {
    case TrayAction::ShowCentred:
      ShowCentred();
      break;
    case TrayAction::MinimiseAndHide:
      MinimiseAndHide();
      break;
    case TrayAction::None:
      break;
  }
}

void MainWindow::ShowCentred() {
  // Restored first, so that the frame measured below is that of the normal window and not of a
  // minimised or maximised one.
  showNormal();
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect available = screen->availableGeometry();
    const QRect frame = frameGeometry();
    // Centres the frame, title bar included. On an available area of 1920 x 1040 at the origin the
    // centre is (959, 519), so an 800 x 600 frame moves to (559, 219).
    move(available.center() - QPoint(frame.width() / 2, frame.height() / 2));
  }
  raise();
  activateWindow();
}

void MainWindow::MinimiseAndHide() {
  showMinimized();
  hide();
}

bool MainWindow::ConfirmExit() {
  ExitSteps steps;
  steps.removeTrayIcon = [this] { RemoveTrayIcon(); };
  steps.endProgram = [this] {
    // Set before the hook runs, so a close event that arrives while the program ends is accepted
    // without asking again.
    ending_ = true;
    if (endProgram_) endProgram_();
  };
  return ::floravin::ConfirmExit(dialogs_, steps);
}

void MainWindow::KeepLayoutIn(SettingsFile& settings) {
  const std::string name = objectName().toStdString();
  if (const auto saved = ReadWindowGeometry(settings, name)) {
    // A saved size below the present minimum is raised to it, each dimension on its own: 300 x 900
    // with a minimum of 400 x 500 becomes 400 x 900.
    const QSize size = QSize(saved->width, saved->height).expandedTo(minimumSize());
    setGeometry(QRect(QPoint(saved->left, saved->top), size));
    // Added after the normal geometry is set, so that leaving the maximised state has a size and
    // place to return to.
    if (saved->maximised) setWindowState(windowState() | Qt::WindowMaximized);
  }
  for (QTreeWidget* list : findChildren<QTreeWidget*>()) {
    if (KindOf(list) != ControlKind::ReportList) continue;
    const std::vector<int> widths = ReadColumnWidths(settings, list->objectName().toStdString());
    // The last column takes the rest of the list's width.
    for (int column = 0; column + 1 < list->columnCount(); ++column) {
      // Fewer saved widths than columns, or none, leave the remaining columns as they are.
      if (static_cast<std::size_t>(column) < widths.size())
        list->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    }
  }
  layoutStore_ = &settings;
  // Created only after the restoring above: the event handlers test this pointer, so the restored
  // geometry does not start a save of itself.
  layoutSave_ = new QTimer(this);
  layoutSave_->setSingleShot(true);
  // Each start() begins the 500 ms anew, so a drag that sends many events ends in one write, half
  // a second after the last.
  layoutSave_->setInterval(500);
  connect(layoutSave_, &QTimer::timeout, this, &MainWindow::SaveLayout);
  for (QTreeWidget* list : findChildren<QTreeWidget*>()) {
    if (KindOf(list) != ControlKind::ReportList) continue;
    connect(list->header(), &QHeaderView::sectionResized, layoutSave_, qOverload<>(&QTimer::start));
  }
}

void MainWindow::SaveLayout() {
  if (!layoutStore_) return;
  // A maximised or minimised window reports a geometry that is not the one to restore, so the
  // normal one is stored, with the maximised flag beside it.
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  if (normal.isValid()) {
    WriteWindowGeometry(
        *layoutStore_, objectName().toStdString(),
        {normal.left(), normal.top(), normal.width(), normal.height(), isMaximized()});
  }
  for (QTreeWidget* list : findChildren<QTreeWidget*>()) {
    if (KindOf(list) != ControlKind::ReportList) continue;
    std::vector<int> widths;
    // The last column is left out, matching KeepLayoutIn: a list of four columns stores three
    // widths.
    for (int column = 0; column + 1 < list->columnCount(); ++column)
      widths.push_back(list->columnWidth(column));
    WriteColumnWidths(*layoutStore_, list->objectName().toStdString(), widths);
  }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (layoutSave_) layoutSave_->start();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (layoutSave_) layoutSave_->start();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Maximising and restoring count as layout changes; other change events, such as a new style or
  // font, do not.
  if (event->type() == QEvent::WindowStateChange && layoutSave_) layoutSave_->start();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The order matters: with ending_ set, the question is skipped.
  if (ending_ || ConfirmExit()) {
    // Saves at once, since a change made within the last 500 ms may still be waiting on the timer.
    SaveLayout();
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace floravin
