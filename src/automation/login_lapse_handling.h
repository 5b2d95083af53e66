#pragma once

#include <string>
#include <string_view>

#include "automation/work_cycle.h"
#include "base/login_lapse.h"
#include "base/relogin_front_end.h"
#include "base/run_context.h"
#include "window/window_state.h"

// What the program does when the game server says the login lapsed in the middle of a run:
// tell the user, and either sign in again and go on where the work was, or end.
namespace floravin {

// The lapse box's text.
inline constexpr std::string_view kLoginLapsedMessage = "警告: 登陆失败,请您从新登陆!";
// The desktop notification.
inline constexpr std::string_view kLoginLapsedNoticeTitle = "Floravin";
inline constexpr std::string_view kLoginLapsedNoticeText = "登陆已失效, 请您重新登陆!";
// Log lines of the handling.
inline constexpr std::string_view kLoginLapsedLogMessage = "登陆已失效: 暂停工作, 等待重新登陆";
inline constexpr std::string_view kSignedInAgainLogMessage = "重新登陆成功, 继续工作";

// Handles the session's lapses. Install makes it the handler of a LoginLapse: the first
// report of a lapse posts Handle on Lane::Sweep (so a running sweep, which stops after the
// friend under way, is over first, and no sweep runs while the user decides; the tracker's
// own lane goes on counting down). The session, the work cycle and the front end must outlive
// it, and the lanes must be shut down before it goes.
class LoginLapseHandling {
 public:
  // frontEnd null: the program cannot sign in again (headless mode by default): the box is
  // shown with session.dialogs (an OK button), the tray icon removed and the program ended.
  LoginLapseHandling(RunContext& session, WorkCycle& workCycle, ReloginFrontEnd* frontEnd);

  void Install(LoginLapse& lapse);

  // The handling, on the calling thread:
  //  - without a front end: the box (Message), the tray icon removed, the program ended with
  //    kLoginLapsedExitCode;
  //  - with one: kLoginLapsedLogMessage logged, the desktop notified, the box asked (重新登录
  //    or 退出). 退出, or a new login given up, removes the tray icon and ends the program
  //    with kLoginLapsedExitCode; a new login clears the lapse, logs
  //    kSignedInAgainLogMessage and resumes the work (WorkCycle::ResumeAfterSignIn).
  // Nothing when the program is already ending.
  void Handle();

 private:
  void EndProgram();

  RunContext& session_;
  WorkCycle& workCycle_;
  ReloginFrontEnd* frontEnd_;
  LoginLapse* lapse_ = nullptr;
};

}  // namespace floravin
