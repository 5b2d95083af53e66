#pragma once

#include <functional>

#include "base/session.h"
#include "ui/main_window_startup.h"

// Where the program's game work joins the start-up and the work cycle. Both the window and
// headless mode take these, so each piece of game work is joined in once, here.
namespace floravin {

// The start-up sequence's game steps: profile and warehouse, own garden (with its plot and
// care rules), friend list.
StartupSteps ProgramStartupSteps();

// What the start button (功能_开始工作) does; headless mode calls it after start-up unless
// --idle. Empty while there is no work cycle yet.
std::function<void(Session&)> ProgramStartWork();

}  // namespace floravin
