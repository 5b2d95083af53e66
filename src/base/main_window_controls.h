#pragma once

#include <string_view>

// Controls of the main window that game work of several layers writes: the tab control, the
// busy panel with its two progress bars, and the status bar of running totals.
namespace floravin {

inline constexpr std::string_view kMainTabs = "选择夹1";
inline constexpr std::string_view kBusyPanel = "显示_数据获取";
// One step per plot being read.
inline constexpr std::string_view kCurrentProgress = "显示_当前进度";
// One step per friend-list row of a sweep, or per start-up step.
inline constexpr std::string_view kOverallProgress = "显示_整体进度";
inline constexpr std::string_view kStatusBar = "显示_状态信息";

// The tab pages of kMainTabs, by index.
inline constexpr int kBasicPage = 0;
inline constexpr int kFriendPage = 1;

}  // namespace floravin
