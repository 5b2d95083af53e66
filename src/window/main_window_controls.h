#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// The crop strategy page (种植策略): the table of what each shop plant earns, its sort order,
// and the options of the automatic seed choice.
inline constexpr std::string_view kCropTable = "策略_种植策略";
inline constexpr std::string_view kCropSortChoice = "策略_排序方式";
inline constexpr std::string_view kCropRefreshButton = "策略_刷新表格";
inline constexpr std::string_view kCropExportButton = "策略_导出表格";
// Options of the automatic seed choice (stored with the other options).
inline constexpr std::string_view kAutoCropChoiceBox = "自身_自动选种";
inline constexpr std::string_view kCropGoalChoice = "自身_选种目标";
// The own-garden refresh interval, in minutes: how often the own garden is visited.
inline constexpr std::string_view kOwnVisitIntervalEdit = "时间_个人间隔";
// While ticked, own plots are harvested at their ripening second (garden/own_guard.h): a
// crop's cycle is its growth time, not rounded up to visits.
inline constexpr std::string_view kOwnGuardBox = "自身_成熟守护";
// Says what the table's cycle is: the growth time (guarded) or rounded up to visits.
inline constexpr std::string_view kCropCycleNote = "策略_周期说明";

// The table's columns; the sort choice has one item per column, in the same order.
const std::vector<std::string>& CropTableColumns();
// The column the table is first sorted by (金币/时).
inline constexpr int kDefaultCropSortColumn = 8;

}  // namespace floravin
