#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/user_dialogs.h"
#include "log/activity_log.h"
#include "window/window_state.h"

// The main window's own handlers, as far as they are decisions and not drawing: the window
// calls these and carries out what they answer.
namespace floravin {

// The tray icon's tooltip: the product name and the maker's credit on two lines.
std::string TrayTooltip();

// The text the log holds after clearing, without a timestamp: a notice that names the
// feedback address when there is one.
std::string ClearLogNotice(std::string_view feedbackAddress);

// Clears the log behind the busy panel: panel shown and window disabled, the log replaced by
// ClearLogNotice(product::FeedbackAddress()), window enabled and panel hidden again.
void ClearLog(WindowState& state, ActivityLog& log);

enum class HideMode {
  MinimiseAndHide,  // the tray icon brings the window back
  MinimiseOnly,     // no tray on this desktop: the task bar entry brings it back
};

// Tells the user where the window goes, then answers how to put it away. Without a tray a
// hidden window could not be found again, so it is only minimised.
HideMode HideToTray(UserDialogs& dialogs, bool trayAvailable);

enum class TrayClick { Left, Right, Double, Middle };
enum class TrayAction { None, ShowCentred, MinimiseAndHide };

// What a click on the tray icon does: a left click brings the window back, a right click
// puts it away, any other click nothing.
TrayAction TrayClickAction(TrayClick click);

struct ExitSteps {
  std::function<void()> removeTrayIcon;
  std::function<void()> endProgram;
};

// Asks whether to quit. Yes: removes the tray icon and ends the program (nothing is opened),
// then returns true. No: does nothing and returns false (the close is refused).
bool ConfirmExit(UserDialogs& dialogs, const ExitSteps& steps);

}  // namespace floravin
