#pragma once

#include <atomic>
#include <cstdint>

#include "automation/clock_tick.h"
#include "automation/login_lapse_handling.h"
#include "automation/work_cycle.h"
#include "base/input_router.h"
#include "base/login_lapse.h"
#include "base/power_control.h"
#include "base/random_source.h"
#include "base/relogin_front_end.h"
#include "base/run_context.h"
#include "base/timer_scheduler.h"
#include "log/activity_log.h"
#include "window/window_state.h"

namespace floravin {

// What the automation of a run is given by the front end.
struct SessionAutomation {
  WorkSteps steps;                 // the game work the timers and buttons call
  PowerControl* power = nullptr;   // the timed shutdown, restart, log-off; null: always refused
  RandomSource* random = nullptr;  // the keep-alive's intervals; null: the system's randomness
  RunEvents* events = nullptr;     // the run's statistics; null: none kept
  // Asked when the login lapses during the run (the box, a new login, the desktop
  // notification); null: the lapse box is a message and the program ends.
  ReloginFrontEnd* relogin = nullptr;
};

// The one signed-in run of the program: the main window's state (filled from
// MainWindowLayout()), the game records, the activity log, the input router with the handlers
// that store the settings page's options, those of the seed-shop page, those of the friend
// trees' selections and the work buttons, the start tick, the main window's timers (work
// cycle, keep-alive, tracker, clock) on the clock, and the RunContext that reaches all of it. The
// front end (window or headless) creates it once after the login and starts the timers once
// the main window exists; the clock, dialogs, program, lanes, settings file and power control
// it is given must outlive it, and the timers must be stopped (StopTimers) before the lanes
// shut down, the lanes before it goes. The first settings write of the run that fails is told
// in its log.
class RunHost {
 public:
  RunHost(const Clock& clock, UserDialogs& dialogs, ProgramControl& program,
              TaskLanes& lanes, SettingsFile& settings, ServiceAddresses addresses,
              SessionAutomation automation = {});
  ~RunHost();
  RunHost(const RunHost&) = delete;
  RunHost& operator=(const RunHost&) = delete;

  RunContext& session() { return session_; }
  WindowState& window() { return window_; }
  GameRecords& records() { return records_; }
  ActivityLog& log() { return log_; }
  InputRouter& router() { return router_; }
  // The clock's tick count at the end of the main window's start-up; 0 until then.
  std::atomic<std::int64_t>& startTick() { return startTick_; }

  // Hands one user input on the main window to the router.
  void Dispatch(const ControlInput& input) { router_.Dispatch(session_, input); }

  // The main window's timers; tests run them by hand (RunDue) instead of starting them.
  TimerScheduler& timers() { return timers_; }
  WorkCycle& workCycle() { return workCycle_; }
  // Where the run's game work reports a lapsed login; its handling (login_lapse_handling.h)
  // runs on the sweep lane.
  LoginLapse& loginLapse() { return loginLapse_; }
  ClockTicker& clockTicker() { return clockTicker_; }
  // The timers' thread: started once the main window exists; stopped before the lanes shut
  // down (no tick runs after StopTimers returns).
  void StartTimers() { timers_.Start(); }
  void StopTimers() { timers_.Stop(); }

 private:
  ActivityLog log_;
  WindowState window_;
  GameRecords records_;
  InputRouter router_;
  std::atomic<std::int64_t> startTick_{0};
  LoginLapse loginLapse_;
  RunContext session_;
  std::atomic<bool> toldUnsaved_{false};
  int unsavedListener_ = 0;
  SystemRandom systemRandom_;
  NoPowerControl noPower_;
  TimerScheduler timers_;
  WorkCycle workCycle_;
  ClockTicker clockTicker_;
  LoginLapseHandling lapseHandling_;
};

// Stores each option of the settings page the moment the user changes it: a check box when
// clicked, an edit box on every change of its text, a combo box when an item is chosen.
// Only user input reaches the router, so filling the controls at start-up writes nothing.
// The handlers hand the value to the settings file's writer and return without waiting
// for the disk.
void RegisterSettingHandlers(InputRouter& router);

}  // namespace floravin
