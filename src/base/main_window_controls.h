#pragma once

#include <string_view>

// Controls of the main window that game work of several layers writes: the tab control, the
// busy panel with its two progress bars, the status bar of running totals and the buttons of
// the work cycle.
namespace floravin {

inline constexpr std::string_view kMainTabs = "选择夹1";
inline constexpr std::string_view kBusyPanel = "显示_数据获取";
// One step per plot being read.
inline constexpr std::string_view kCurrentProgress = "显示_当前进度";
// One step per friend-list row of a sweep, or per start-up step.
inline constexpr std::string_view kOverallProgress = "显示_整体进度";
inline constexpr std::string_view kStatusBar = "显示_状态信息";
inline constexpr std::string_view kStartWorkButton = "功能_开始工作";
inline constexpr std::string_view kStopWorkButton = "功能_停止工作";
inline constexpr std::string_view kRefreshOwnButton = "功能_刷新农场";
inline constexpr std::string_view kClearLogButton = "功能_清理日志";
// The end of the start-up, as a log timestamp; empty until then.
inline constexpr std::string_view kStartTimeLabel = "显示_启动时间";

// The tab pages of kMainTabs, by index.
inline constexpr int kBasicPage = 0;
inline constexpr int kFriendPage = 1;
inline constexpr int kCropStrategyPage = 5;

}  // namespace floravin
