#pragma once

#include "app/clock.h"
#include "app/program_control.h"
#include "app/service_addresses.h"
#include "app/task_runner.h"
#include "app/user_dialogs.h"
#include "log/activity_log.h"
#include "settings/settings_file.h"
#include "ui/window_state.h"

namespace floravin {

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
