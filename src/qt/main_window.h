#pragma once

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/clock.h"
#include "base/shell_opener.h"
#include "base/user_dialogs.h"
#include "handlers/main_window_actions.h"
#include "log/activity_log.h"
#include "qt/widget_builder.h"
#include "qt/window_binder.h"
#include "window/window_state.h"

namespace floravin {

class ActivityLogView;
class SettingsFile;
class RippleBanner;
class StatisticsWindow;

// The main window: the controls of MainWindowLayout() bound to a WindowState, the log box
// fed by an ActivityLog, and the window's own handlers (clear the log, hide to the tray,
// the tray icon's clicks, the exit question). Everything else reaches the window through
// the state, and hooks its handlers by control name on Binder().
//
// Construct it on the GUI thread after FillInitialState(MainWindowLayout(), state); it is
// not shown until show() is called. All references must outlive the window. Once it exists
// the application no longer quits when its last window closes: the program ends through
// ConfirmExit (or whatever else calls the end-program hook).
class MainWindow : public QWidget {
  Q_OBJECT
 public:
  MainWindow(WindowState& state, ActivityLog& log, UserDialogs& dialogs, ShellOpener& shell,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  WindowBinder& Binder() { return *binder_; }
  QWidget* Control(std::string_view name) const { return binder_->Widget(name); }
  // The top banner's ripple.
  RippleBanner& Banner() const { return *banner_; }

  // Puts the program's icon in the tray with its tooltip; its clicks go to TrayEvent.
  void ShowTrayIcon();
  // Removes the tray icon.
  void RemoveTrayIcon();
  QSystemTrayIcon* TrayIcon() const { return tray_; }
  // Shows a message balloon at the tray icon; false (nothing shown) when the desktop has no
  // tray or the icon is not up.
  bool ShowTrayMessage(const std::string& title, const std::string& text);
  // The icon of the window and the tray; a drawn rose stands in until one is given.
  void SetProgramIcon(const QIcon& icon);

  // The file of the run statistics that 运行统计 shows, read with clock; until it is set the
  // button does nothing.
  void SetStatisticsFile(std::filesystem::path file, const Clock& clock);
  void ShowStatistics();
  StatisticsWindow* Statistics() const;

  // Restores the window's geometry and its lists' column widths from the settings file and
  // from then on keeps them there as the user changes them (settings/window_layout_settings.h).
  // Call before the window is shown.
  void KeepLayoutIn(SettingsFile& settings);
  // Writes the geometry and column widths now (otherwise written shortly after a change).
  void SaveLayout();

  // What ends the program once the user confirmed the exit; QCoreApplication::quit unless
  // set otherwise.
  void SetEndProgram(std::function<void()> endProgram);

  // The window's own handlers.
  void ClearLog();
  void HideToTray();
  // 1: left click on the tray icon (show, restore, centre on screen); 3: right click
  // (minimise and hide); anything else: nothing.
  void TrayClicked(TrayClick click);
  // Asks whether to quit; true when the program is ending.
  bool ConfirmExit();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool TrayUsable() const;
  void ShowCentred();
  void MinimiseAndHide();

  WindowState& state_;
  ActivityLog& log_;
  UserDialogs& dialogs_;
  // Opens web pages and files for the window; nothing opens one at present.
  ShellOpener& shell_;
  std::unique_ptr<WindowBinder> binder_;
  std::unique_ptr<ActivityLogView> logView_;
  RippleBanner* banner_ = nullptr;
  QPointer<QSystemTrayIcon> tray_;
  QIcon icon_;
  std::function<void()> endProgram_;
  bool ending_ = false;
  std::filesystem::path statisticsFile_;
  const Clock* statisticsClock_ = nullptr;
  QPointer<StatisticsWindow> statistics_;
  SettingsFile* layoutStore_ = nullptr;
  QTimer* layoutSave_ = nullptr;  // a change is written once the user has paused
};

}  // namespace floravin
