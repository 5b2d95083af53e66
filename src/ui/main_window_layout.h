#pragma once

#include <string_view>

#include "base/control_layout.h"
#include "base/main_window_controls.h"

namespace floravin {

// Controls of the main window that the window's own code addresses by name (more, which
// the core uses too, in base/main_window_controls.h).
inline constexpr std::string_view kMainBanner = "显示_顶部广告";
inline constexpr std::string_view kLogBox = "显示_日志信息";
inline constexpr std::string_view kStatusBar = "显示_状态信息";
inline constexpr std::string_view kHideButton = "功能_隐藏软件";

// The main window as it is first built: five tab pages, the log box, the work buttons, the
// status bar of running totals and the hidden busy panel. Built once; read-only.
const WindowLayout& MainWindowLayout();

}  // namespace floravin
