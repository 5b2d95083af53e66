/*
 * Decides how the main window reacts to its tray icon, to clearing the log and to closing.
 * HideToTray and TrayClickAction only answer what to do and leave the window to their caller,
 * whereas ClearLog changes the log itself and ConfirmExit runs the steps it is handed. No state is
 * kept here between calls.
 */
#include "handlers/main_window_actions.h"

#include "base/product_info.h"
#include "window/busy_hold.h"
#include "window/main_window_layout.h"

namespace floravin {

std::string TrayTooltip() {
  return std::string(product::kName) + "\r\n" + std::string(product::kCredit);
}

std::string ClearLogNotice(std::string_view feedbackAddress) {
  if (feedbackAddress.empty()) return "提示: 日志清理完毕\r\n";
  return "提示: 日志清理完毕,如果软件出现任何问题,请您登陆以下地址反馈: \r\n" +
         std::string(feedbackAddress) + "\r\n";
}

void ClearLog(WindowState& state, ActivityLog& log) {
  // Needs its name: an unnamed temporary would be destroyed before Replace runs.
  const BusyHold busy(state, BusyHold::kWindowLocked);
  log.Replace(ClearLogNotice(product::FeedbackAddress()));
}

HideMode HideToTray(UserDialogs& dialogs, bool trayAvailable) {
  if (trayAvailable) {
    dialogs.Message("提示: 软件即将隐藏到屏幕右下角,您可以随时点击托盘图标呼出软件!");
    return HideMode::MinimiseAndHide;
  }
  dialogs.Message("提示: 桌面没有托盘区,软件即将最小化到任务栏,您可以随时点击任务栏按钮呼出软件!");
  return HideMode::MinimiseOnly;
}

TrayAction TrayClickAction(TrayClick click) {
  switch (click) {
    case TrayClick::Left:
      return TrayAction::ShowCentred;
    case TrayClick::Right:
      return TrayAction::MinimiseAndHide;
    case TrayClick::Double:
    case TrayClick::Middle:
      break;
  }
  return TrayAction::None;
}

bool ConfirmExit(UserDialogs& dialogs, const ExitSteps& steps) {
  if (!dialogs.AskYesNo("提示: 您确定要退出本软件吗? &_& ", "退出提示")) return false;
  // Either step may be left empty; calling an empty std::function would throw.
  if (steps.removeTrayIcon) steps.removeTrayIcon();
  if (steps.endProgram) steps.endProgram();
  return true;
}

}  // namespace floravin
