#pragma once

#include <atomic>
#include <cstdint>

#include "base/input_router.h"
#include "base/session.h"
#include "log/activity_log.h"
#include "base/window_state.h"

namespace floravin {

// The one signed-in run of the program: the main window's state (filled from
// MainWindowLayout()), the game records, the activity log, the input router with the handlers
// that store the settings page's options, those of the seed-shop page and those of the friend
// trees' selections, the start tick, and
// the Session that reaches all of it. The front end (window or headless) creates it once after
// the login; the clock, dialogs, program, lanes and settings file it is given must outlive
// it, and the lanes must be shut down before it goes. The first settings write of the run
// that fails is told in its log.
class SessionHost {
 public:
  SessionHost(const Clock& clock, UserDialogs& dialogs, ProgramControl& program,
              TaskLanes& lanes, SettingsFile& settings, ServiceAddresses addresses);
  ~SessionHost();
  SessionHost(const SessionHost&) = delete;
  SessionHost& operator=(const SessionHost&) = delete;

  Session& session() { return session_; }
  WindowState& window() { return window_; }
  GameRecords& records() { return records_; }
  ActivityLog& log() { return log_; }
  InputRouter& router() { return router_; }
  // The clock's tick count at the end of the main window's start-up; 0 until then.
  std::atomic<std::int64_t>& startTick() { return startTick_; }

  // Hands one user input on the main window to the router.
  void Dispatch(const ControlInput& input) { router_.Dispatch(session_, input); }

 private:
  ActivityLog log_;
  WindowState window_;
  GameRecords records_;
  InputRouter router_;
  std::atomic<std::int64_t> startTick_{0};
  Session session_;
  std::atomic<bool> toldUnsaved_{false};
  int unsavedListener_ = 0;
};

// Stores each option of the settings page the moment the user changes it: a check box when
// clicked, an edit box on every change of its text, a combo box when an item is chosen.
// Only user input reaches the router, so filling the controls at start-up writes nothing.
// The handlers hand the value to the settings file's writer and return without waiting
// for the disk.
void RegisterSettingHandlers(InputRouter& router);

}  // namespace floravin
