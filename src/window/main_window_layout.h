#pragma once

#include <string_view>

#include "window/control_layout.h"
#include "window/main_window_controls.h"

namespace floravin {

// Controls of the main window that the window's own code addresses by name (those that game
// work writes too are in window/main_window_controls.h).
inline constexpr std::string_view kMainBanner = "显示_顶部广告";
inline constexpr std::string_view kLogBox = "显示_日志信息";
inline constexpr std::string_view kHideButton = "功能_隐藏软件";
// Opens the run statistics window (on the crop strategy page).
inline constexpr std::string_view kStatisticsButton = "功能_运行统计";

// The main window as it is first built: six tab pages (the sixth, 种植策略, is the crop
// strategy), the log box, the work buttons, the
// status bar of running totals and the hidden busy panel. Built once; read-only.
const WindowLayout& MainWindowLayout();

}  // namespace floravin
