#pragma once

#include "automation/work_cycle.h"
#include "handlers/main_window_startup.h"
#include "handlers/run_host.h"

// Where the program's game work joins the start-up and the work cycle. Both the window and
// headless mode take these, so each piece of game work is joined in once, here.
namespace floravin {

// The start-up sequence's game steps: profile and warehouse, own garden (with its plot and
// care rules), friend list.
StartupSteps ProgramStartupSteps();

// The game work of the work cycle, its timers and the clock: the own garden, the profile, the
// friend list, the friend sweep, the tracker's tick and the gardens' countdown.
WorkSteps ProgramWorkSteps();

// Presses the start button (功能_开始工作), as the user would: headless mode calls it after
// start-up unless --idle.
void ProgramStartWork(RunHost& host);

}  // namespace floravin
