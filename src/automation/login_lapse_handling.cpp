#include "automation/login_lapse_handling.h"

#include "gamedata/player_profile.h"
#include "log/activity_log.h"

namespace floravin {

LoginLapseHandling::LoginLapseHandling(RunContext& session, WorkCycle& workCycle,
                                       ReloginFrontEnd* frontEnd)
    : session_(session), workCycle_(workCycle), frontEnd_(frontEnd) {}

void LoginLapseHandling::Install(LoginLapse& lapse) {
  lapse_ = &lapse;
  lapse.SetHandler([this](const std::string&, const std::string&) {
    // Once per lapse (LoginLapse sees to that), so no key: a lapse of the new login, met
    // before the last handling's task is over, is handled after it. Dropped only once the
    // lanes have stopped: the program is ending anyway.
    session_.lanes.Post(Lane::Sweep, [this] { Handle(); });
  });
}

void LoginLapseHandling::EndProgram() {
  session_.program.RemoveTrayIcon();
  session_.program.EndProgram(kLoginLapsedExitCode);
}

void LoginLapseHandling::Handle() {
  if (session_.program.Ending()) return;
  if (!frontEnd_) {
    session_.dialogs.Message(std::string(kLoginLapsedMessage));
    EndProgram();
    return;
  }
  session_.log.LogActivity(kLoginLapsedLogMessage);
  frontEnd_->Notify(std::string(kLoginLapsedNoticeTitle), std::string(kLoginLapsedNoticeText));
  if (frontEnd_->AskLapse(std::string(kLoginLapsedMessage)) == LapseChoice::kExit) {
    EndProgram();
    return;
  }
  if (!frontEnd_->SignInAgain()) {
    // Given up (the login window closed) counts as 退出; an ending program ends anyway.
    if (!session_.program.Ending()) EndProgram();
    return;
  }
  if (lapse_) lapse_->SignedInAgain();
  session_.log.LogActivity(kSignedInAgainLogMessage);
  workCycle_.ResumeAfterSignIn();
}

}  // namespace floravin
