#pragma once

#include "window/control_layout.h"
#include "window/main_window_controls.h"

namespace floravin {

// The main window as it is first built: six tab pages (the sixth, 种植策略, is the crop
// strategy), the log box, the work buttons, the
// status bar of running totals and the hidden busy panel. Built once; read-only.
const WindowLayout& MainWindowLayout();

}  // namespace floravin
