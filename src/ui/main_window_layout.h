#pragma once

#include <string_view>

#include "base/control_layout.h"

namespace floravin {

// Controls of the main window that the window's own code addresses by name.
inline constexpr std::string_view kMainBanner = "显示_顶部广告";
inline constexpr std::string_view kMainTabs = "选择夹1";
inline constexpr std::string_view kLogBox = "显示_日志信息";
inline constexpr std::string_view kStatusBar = "显示_状态信息";
inline constexpr std::string_view kBusyPanel = "显示_数据获取";
inline constexpr std::string_view kCurrentProgress = "显示_当前进度";
inline constexpr std::string_view kOverallProgress = "显示_整体进度";
inline constexpr std::string_view kClearLogButton = "功能_清理日志";
inline constexpr std::string_view kHideButton = "功能_隐藏软件";

// The main window as it is first built: five tab pages, the log box, the work buttons, the
// status bar of running totals and the hidden busy panel. Built once; read-only.
const WindowLayout& MainWindowLayout();

}  // namespace floravin
