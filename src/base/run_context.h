#pragma once

#include "base/clock.h"
#include "base/game_records.h"
#include "base/login_lapse.h"
#include "base/program_control.h"
#include "base/run_events.h"
#include "base/run_state.h"
#include "base/service_addresses.h"
#include "base/task_lanes.h"
#include "base/user_dialogs.h"

namespace floravin {

class ActivityLog;
class SettingsFile;
class WindowState;

// What the game work of one signed-in run reaches: the main window's state, the game records
// it shows, the log, the boxes, the lanes work runs on, the settings file, the service
// addresses, the clock, the program itself, and the run's statistics. The front end (window or headless) owns the
// pieces and outlives every task that uses them. The run's own state (whether it is at work,
// its running totals) lives here, typed: the buttons and the status bar only show it.
struct RunContext {
  const Clock& clock;
  ActivityLog& log;
  WindowState& window;
  GameRecords& records;
  UserDialogs& dialogs;
  ProgramControl& program;
  TaskLanes& lanes;
  SettingsFile& settings;
  ServiceAddresses addresses;
  // Where the run's statistics go; null: nowhere.
  RunEvents* events = nullptr;
  // Where a lapsed login is reported (base/login_lapse.h); null: nowhere, and only the
  // profile's lapsed answer is acted on (it ends the program).
  LoginLapse* loginLapse = nullptr;
  // Idle, working or stopping (功能_开始工作 / 功能_停止工作 show it).
  WorkState work{};
  // The totals the status bar 显示_状态信息 shows (garden/status_counters.h).
  RunCounters counters{};

  // Whether the login has lapsed and not been renewed yet: work sends nothing new then.
  bool LoginLapsed() const { return loginLapse && loginLapse->Lapsed(); }

  void Count(RunEvent event, std::int64_t units, std::int64_t gold) const {
    if (events) events->Count(event, units, gold);
  }
};

}  // namespace floravin
