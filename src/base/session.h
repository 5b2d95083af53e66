#pragma once

#include "base/clock.h"
#include "base/program_control.h"
#include "base/service_addresses.h"
#include "base/task_runner.h"
#include "base/user_dialogs.h"
#include "base/window_state.h"

namespace floravin {

class ActivityLog;
class SettingsFile;

// What the game work of one signed-in run reaches: the main window's state, the log, the
// boxes, the settings file, the service addresses, the clock, and the program itself. The
// front end (window or headless) owns the pieces and outlives every task that uses them.
struct Session {
  const Clock& clock;
  ActivityLog& log;
  WindowState& window;
  UserDialogs& dialogs;
  ProgramControl& program;
  TaskRunner& tasks;
  SettingsFile& settings;
  ServiceAddresses addresses;
};

}  // namespace floravin
