#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/product_info.h"

// The catalogue of the main and login windows' controls: every control once, with its id, its
// name, its kind, its window, its default and its settings key. The layouts, the settings file's
// reader and writer, the Qt side and the game work all name controls through it; a control's
// name is written nowhere else.
//
// A control is named in code by its id, a constant of type ControlId (kAutoSowBox, kStatusBar,
// ...). The name is what the window calls the control (its Qt object name, the key of its
// state in WindowState, the name user input reports) and the key it is stored under. An id
// converts to its name wherever a name is wanted (a timer's or a task's key, the input
// router's keys, a Qt object name); the other way, FindControl looks a name up.
//
//   window.Checked(kAutoSowBox);                 // WindowState by id
//   WholeNumber(window, kFriendIntervalEdit);    // an option as a number (window/options.h)
//   ControlOf(kAutoSowBox).settingsKey;          // "自身_自动播种"
//   FindControl(ControlWindow::kMain, "自身_自动播种");   // the entry, or null
//
// Adding a control: one line in FLORAVIN_CONTROLS below (the layout then places it by id).
namespace floravin {

enum class ControlKind {
  PictureBox,   // shows image bytes; mouse-move and double-click events
  TabControl,   // pages are the controls of kind TabPage whose parent it is
  TabPage,      // caption = the page's tab text
  GroupBox,     // caption = the frame's title
  Panel,        // a plain container (the busy panel)
  Label,        // text = what it shows (static captions and data labels alike)
  EditBox,      // text = content; see EditRules
  Button,       // text = caption
  CheckBox,     // text = caption
  ComboBox,     // items with values; index = selected item
  ReportList,   // rows of text cells under column headers
  TreeList,     // two-level tree of items with values
  ProgressBar,  // maximum and value
  StatusBar,    // parts: texts with widths
  Timer,        // invisible; only a name and a period
  ScriptHost,   // invisible helper unit; only a name
};

enum class ControlWindow { kMain, kLogin };

// How an option of the settings page is stored in the settings file (settings/window_settings.h).
enum class StoredControlKind {
  kCheckBox,          // "真" when ticked, "假" when clear; only exactly "真" ticks on reading
  kEditBox,           // the text as typed
  kPlantChoice,       // the selected item's value (a plant number) in decimal
  kWaterPlantChoice,  // the selected item's index in decimal
  kIndexChoice,       // the selected item's index in decimal (the automatic seed choice's goal)
};

// What a control holds before the user or the settings file changes it.
struct ControlDefault {
  enum class Of { kNothing, kChecked, kText, kIndex };
  Of of = Of::kNothing;
  bool checked = false;   // kChecked: a check box ticked or clear
  std::string_view text;  // kText: an edit box's text
  int index = -1;         // kIndex: a combo box's item or a tab control's page
};

// Where a control's value is kept in the settings file (section 软件设置, key settingsKey).
enum class ControlSetting {
  kNone,
  kOption,    // an option of the settings page: read by LoadSettings, written by SaveSetting
  kLoginKey,  // read and written by the login alone (the remembered number and password)
};

struct ControlStorage {
  ControlSetting setting = ControlSetting::kNone;
  StoredControlKind kind = StoredControlKind::kEditBox;  // how an option is stored
};

// The controls. Columns: id, name, window (ControlWindow::k...), kind (ControlKind::...),
// default and storage (the helpers in catalogue_spec below). A name is unique within its window
// (both windows call their first caption 标签1). The options of the settings page come in the
// order LoadSettings reads them.
#define FLORAVIN_CONTROLS(X) \
  /* The main window: banner, tabs, log, status bar and the work buttons. */ \
  X(kMainBanner, "显示_顶部广告", kMain, PictureBox, None, NotStored) \
  X(kMainTabs, "选择夹1", kMain, TabControl, Index(0), NotStored) \
  X(kLogBox, "显示_日志信息", kMain, EditBox, None, NotStored) \
  X(kStatusBar, "显示_状态信息", kMain, StatusBar, None, NotStored) \
  X(kStartWorkButton, "功能_开始工作", kMain, Button, None, NotStored) \
  X(kStopWorkButton, "功能_停止工作", kMain, Button, None, NotStored) \
  X(kRefreshOwnButton, "功能_刷新农场", kMain, Button, None, NotStored) \
  X(kClearLogButton, "功能_清理日志", kMain, Button, None, NotStored) \
  X(kEnterGardenButton, "功能_进入农场", kMain, Button, None, NotStored) \
  X(kHideButton, "功能_隐藏软件", kMain, Button, None, NotStored) \
  /* The tab pages of kMainTabs. */ \
  X(kBasicTabPage, "选择夹1_基础数据", kMain, TabPage, None, NotStored) \
  X(kFriendTabPage, "选择夹1_好友数据", kMain, TabPage, None, NotStored) \
  X(kTrackerTabPage, "选择夹1_成熟计时", kMain, TabPage, None, NotStored) \
  X(kShopTabPage, "选择夹1_种子商店", kMain, TabPage, None, NotStored) \
  X(kSettingsTabPage, "选择夹1_软件设置", kMain, TabPage, None, NotStored) \
  X(kCropStrategyTabPage, "选择夹1_种植策略", kMain, TabPage, None, NotStored) \
  /* 基础数据: the own garden, the friend tree and the profile. */ \
  X(kOwnGardenList, "基础_我的农场", kMain, ReportList, None, NotStored) \
  X(kBasicFriendTree, "基础_好友数据", kMain, TreeList, None, NotStored) \
  X(kAvatarPicture, "基础_个人头像", kMain, PictureBox, None, NotStored) \
  X(kNicknameLabel, "基础_个人名称", kMain, Label, None, NotStored) \
  X(kPlayerNumberLabel, "基础_个人号码", kMain, Label, None, NotStored) \
  X(kGoldLabel, "基础_个人金钱", kMain, Label, None, NotStored) \
  X(kExperienceLabel, "基础_个人经验", kMain, Label, None, NotStored) \
  X(kNextExperienceLabel, "基础_整体经验", kMain, Label, None, NotStored) \
  X(kExperiencePercentLabel, "基础_经验百分", kMain, Label, None, NotStored) \
  X(kExperienceLevelLabel, "基础_经验等级", kMain, Label, None, NotStored) \
  X(kTitleLabel, "基础_经验头衔", kMain, Label, None, NotStored) \
  X(kCharmLabel, "基础_个人魅力", kMain, Label, None, NotStored) \
  X(kNextCharmLabel, "基础_整体魅力", kMain, Label, None, NotStored) \
  X(kCharmPercentLabel, "基础_魅力百分", kMain, Label, None, NotStored) \
  X(kCharmLevelLabel, "基础_魅力等级", kMain, Label, None, NotStored) \
  X(kBlueDiamondLabel, "基础_蓝钻等级", kMain, Label, None, NotStored) \
  X(kBasicCaption1, "基础_说明1", kMain, Label, None, NotStored) \
  X(kBasicCaption2, "基础_说明2", kMain, Label, None, NotStored) \
  X(kBasicCaption3, "基础_说明3", kMain, Label, None, NotStored) \
  X(kBasicCaption4, "基础_说明4", kMain, Label, None, NotStored) \
  X(kBasicCaption5, "基础_说明5", kMain, Label, None, NotStored) \
  X(kBasicCaption6, "基础_说明6", kMain, Label, None, NotStored) \
  X(kBasicCaption7, "基础_说明7", kMain, Label, None, NotStored) \
  X(kBasicCaption8, "基础_说明8", kMain, Label, None, NotStored) \
  X(kBasicCaption9, "基础_说明9", kMain, Label, None, NotStored) \
  X(kBasicCaption10, "基础_说明10", kMain, Label, None, NotStored) \
  X(kBasicCaption11, "基础_说明11", kMain, Label, None, NotStored) \
  /* 好友数据, 成熟计时. */ \
  X(kFriendGardenOwnerLabel, "好友_花园主人", kMain, Label, None, NotStored) \
  X(kFriendGardenList, "好友_好友农场", kMain, ReportList, None, NotStored) \
  X(kFriendTree, "好友_好友列表", kMain, TreeList, None, NotStored) \
  X(kTrackerList, "好友_成熟计算", kMain, ReportList, None, NotStored) \
  /* 种子商店: the shop, the warehouse and the seed package. */ \
  X(kShopListControl, "商店_植物商店", kMain, ReportList, None, NotStored) \
  X(kChosenPlantLabel, "商店_选择植物", kMain, Label, None, NotStored) \
  X(kBuySeedButton, "商店_购买植物", kMain, Button, None, NotStored) \
  X(kWarehouseList, "仓库_我的仓库", kMain, ReportList, None, NotStored) \
  X(kSeedPackageList, "仓库_我的包裹", kMain, ReportList, None, NotStored) \
  X(kRefreshWarehouseButton, "仓库_刷新仓库", kMain, Button, None, NotStored) \
  X(kSellAllButton, "仓库_出售全部", kMain, Button, None, NotStored) \
  X(kSellSelectedButton, "仓库_出售植物", kMain, Button, None, NotStored) \
  /* 软件设置: the stored options, in the order LoadSettings reads them. */ \
  X(kOwnHarvestBox, "自身_自动摘取", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kSkipNoGoldBox, "自身_扫描判断", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kOwnSunshineBox, "自身_自动阳光", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kOwnPestsBox, "自身_自动杀虫", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kAutoBuySeedBox, "自身_自动买种", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kOpenPlotsBox, "自身_自动开地", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kOwnWeedsBox, "自身_自动锄草", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kAutoSellBox, "自身_自动出售", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kFriendHarvestBox, "好友_自动摘取", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kFriendSunshineBox, "好友_自动阳光", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kFriendPestsBox, "好友_自动杀虫", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kExperienceCapBox, "好友_自动经验", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kFriendWeedsBox, "好友_自动锄草", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kShakeTreeBox, "辅助_自动摇花", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kDigTreasureBox, "辅助_自动挖宝", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kSendRosesBox, "辅助_自动送花", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kWaterFriendBox, "辅助_自动浇水", kMain, CheckBox, Ticked, CheckBoxOption) \
  X(kGraftBox, "辅助_自动嫁接", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kCollectGiftsBox, "辅助_领取礼包", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kAutoSowBox, "自身_自动播种", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kFriendIntervalEdit, "时间_好友间隔", kMain, EditBox, Text("300"), TextOption) \
  X(kOwnIntervalEdit, "时间_个人间隔", kMain, EditBox, Text("20"), TextOption) \
  X(kListIntervalEdit, "时间_列表间隔", kMain, EditBox, Text("1440"), TextOption) \
  X(kRoseTargetEdit, "辅助_送花目标", kMain, EditBox, Text(product::kDefaultGiftTarget), TextOption) \
  X(kWaterTargetEdit, "辅助_浇水目标", kMain, EditBox, Text(product::kDefaultGiftTarget), TextOption) \
  X(kSowingChoiceControl, "自身_播种设置", kMain, ComboBox, None, PlantOption) \
  X(kWaterPlantChoice, "自身_种水设置", kMain, ComboBox, Index(0), WaterPlantOption) \
  /* (These two stand on 种植策略, the automatic seed choice and its goal.) */ \
  X(kAutoCropChoiceBox, "自身_自动选种", kMain, CheckBox, Clear, CheckBoxOption) \
  X(kCropGoalChoice, "自身_选种目标", kMain, ComboBox, Index(0), IndexOption) \
  /* 扫描设置: gardens read ahead by a sweep, and the own garden guarded to the second. */ \
  X(kReadAheadEdit, "好友_预读数量", kMain, EditBox, Text("4"), TextOption) \
  X(kOwnGuardBox, "自身_成熟守护", kMain, CheckBox, Ticked, CheckBoxOption) \
  /* 软件设置: the group boxes, their captions and what is not stored. */ \
  X(kOwnOptionsGroup, "分组框1", kMain, GroupBox, None, NotStored) \
  X(kFriendOptionsGroup, "分组框2", kMain, GroupBox, None, NotStored) \
  X(kTimeOptionsGroup, "分组框3", kMain, GroupBox, None, NotStored) \
  X(kSideOptionsGroup, "分组框4", kMain, GroupBox, None, NotStored) \
  X(kHandyOptionsGroup, "分组框5", kMain, GroupBox, None, NotStored) \
  X(kSweepOptionsGroup, "分组框6", kMain, GroupBox, None, NotStored) \
  X(kTimeCaption1, "分组框3_说明1", kMain, Label, None, NotStored) \
  X(kTimeCaption2, "分组框3_说明2", kMain, Label, None, NotStored) \
  X(kTimeCaption3, "分组框3_说明3", kMain, Label, None, NotStored) \
  X(kTimeCaption4, "分组框3_说明4", kMain, Label, None, NotStored) \
  X(kTimeCaption5, "分组框3_说明5", kMain, Label, None, NotStored) \
  X(kTimeCaption6, "分组框3_说明6", kMain, Label, None, NotStored) \
  X(kHandyCaption1, "分组框5_说明1", kMain, Label, None, NotStored) \
  X(kHandyCaption2, "分组框5_说明2", kMain, Label, None, NotStored) \
  X(kHandyCaption3, "分组框5_说明3", kMain, Label, None, NotStored) \
  X(kHandyCaption4, "分组框5_说明4", kMain, Label, None, NotStored) \
  X(kSweepCaption1, "分组框6_说明1", kMain, Label, None, NotStored) \
  X(kSweepCaption2, "分组框6_说明2", kMain, Label, None, NotStored) \
  X(kStartTimeLabel, "显示_启动时间", kMain, Label, None, NotStored) \
  X(kRunTimeLabel, "显示_运行时间", kMain, Label, None, NotStored) \
  X(kTimedOperationBox, "辅助_自动操作", kMain, CheckBox, Clear, NotStored) \
  X(kTimedOperationChoice, "辅助_自动操作_操作", kMain, ComboBox, Index(0), NotStored) \
  X(kTimedOperationHour, "辅助_自动操作_小时", kMain, EditBox, Text("0"), NotStored) \
  X(kTimedOperationMinute, "辅助_自动操作_分钟", kMain, EditBox, Text("0"), NotStored) \
  /* 种植策略: the crop table. */ \
  X(kCropTable, "策略_种植策略", kMain, ReportList, None, NotStored) \
  X(kCropCaption, "策略_说明1", kMain, Label, None, NotStored) \
  X(kCropSortChoice, "策略_排序方式", kMain, ComboBox, Index(8), NotStored) \
  X(kCropCycleNote, "策略_周期说明", kMain, Label, None, NotStored) \
  X(kStatisticsButton, "功能_运行统计", kMain, Button, None, NotStored) \
  X(kCropRefreshButton, "策略_刷新表格", kMain, Button, None, NotStored) \
  X(kCropExportButton, "策略_导出表格", kMain, Button, None, NotStored) \
  /* The busy panel over the tabs. */ \
  X(kBusyPanel, "显示_数据获取", kMain, Panel, None, NotStored) \
  X(kBusyPanelCaption, "标签1", kMain, Label, None, NotStored) \
  X(kCurrentProgress, "显示_当前进度", kMain, ProgressBar, None, NotStored) \
  X(kOverallProgress, "显示_整体进度", kMain, ProgressBar, None, NotStored) \
  /* The main window's timers. */ \
  X(kFriendSweepTimer, "时钟_扫描好友", kMain, Timer, None, NotStored) \
  X(kOwnRefreshTimer, "时钟_扫描个人", kMain, Timer, None, NotStored) \
  X(kFriendListTimer, "时钟_扫描列表", kMain, Timer, None, NotStored) \
  X(kKeepAliveTimer, "时钟_保持连接", kMain, Timer, None, NotStored) \
  X(kTrackerTimer, "时钟_整体计算", kMain, Timer, None, NotStored) \
  X(kClockTimer, "时钟_显示计算", kMain, Timer, None, NotStored) \
  X(kMainRippleTimer, "时钟_特效时钟", kMain, Timer, None, NotStored) \
  /* The login window. */ \
  X(kLoginBanner, "显示_顶部Logo", kLogin, PictureBox, None, NotStored) \
  X(kLoginCaption1, "标签1", kLogin, Label, None, NotStored) \
  X(kLoginNumber, "登陆_QQ号码", kLogin, EditBox, None, LoginKey) \
  X(kLoginCaption2, "标签2", kLogin, Label, None, NotStored) \
  X(kLoginPassword, "登陆_QQ密码", kLogin, EditBox, None, LoginKey) \
  X(kLoginCaption3, "标签3", kLogin, Label, None, NotStored) \
  X(kLoginCode, "登陆_验证码", kLogin, EditBox, None, NotStored) \
  X(kLoginCodePicture, "登陆_显示验证码", kLogin, PictureBox, None, NotStored) \
  X(kLoginButton, "功能_用户登陆", kLogin, Button, None, NotStored) \
  X(kRememberNumber, "设置_保存帐号", kLogin, CheckBox, Clear, NotStored) \
  X(kRememberPassword, "设置_保存密码", kLogin, CheckBox, Clear, NotStored) \
  X(kPasswordScript, "密码组件", kLogin, ScriptHost, None, NotStored) \
  X(kLoginRippleTimer, "时钟1", kLogin, Timer, None, NotStored)

// The position of a control in the catalogue (ControlId holds one).
enum class ControlIndex : std::uint16_t {
#define FLORAVIN_CONTROL_INDEX(ID, NAME, WINDOW, KIND, INITIAL, STORAGE) ID,
  FLORAVIN_CONTROLS(FLORAVIN_CONTROL_INDEX)
#undef FLORAVIN_CONTROL_INDEX
};

inline constexpr std::size_t kControlCount = 0
#define FLORAVIN_CONTROL_COUNT(ID, NAME, WINDOW, KIND, INITIAL, STORAGE) +1
    FLORAVIN_CONTROLS(FLORAVIN_CONTROL_COUNT)
#undef FLORAVIN_CONTROL_COUNT
    ;

// A control of the catalogue. Converts to the control's name (a std::string_view that lives as
// long as the program) wherever a name is wanted, and compares equal to its name.
class ControlId {
 public:
  constexpr explicit ControlId(ControlIndex index) : index_(index) {}

  constexpr ControlIndex Index() const { return index_; }
  constexpr std::size_t Position() const { return static_cast<std::size_t>(index_); }
  constexpr std::string_view Name() const;
  constexpr operator std::string_view() const { return Name(); }

  friend constexpr bool operator==(ControlId, ControlId) = default;
  friend constexpr bool operator==(ControlId id, std::string_view name) { return id.Name() == name; }

 private:
  ControlIndex index_;
};

// One line of the catalogue.
struct ControlEntry {
  ControlId id;
  std::string_view name;
  ControlWindow window;
  ControlKind kind;
  ControlDefault initial;
  ControlSetting setting;
  // The key in the settings file's section 软件设置; empty when the control is not stored.
  std::string_view settingsKey;
  // How an option (setting kOption) is stored; kEditBox for the others.
  StoredControlKind stored;
};

// The helpers the catalogue's default and storage columns are written with.
namespace catalogue_spec {
inline constexpr ControlDefault None{};
inline constexpr ControlDefault Ticked{ControlDefault::Of::kChecked, true, {}, -1};
inline constexpr ControlDefault Clear{ControlDefault::Of::kChecked, false, {}, -1};
constexpr ControlDefault Text(std::string_view text) {
  return {ControlDefault::Of::kText, false, text, -1};
}
constexpr ControlDefault Index(int index) { return {ControlDefault::Of::kIndex, false, {}, index}; }
inline constexpr ControlStorage NotStored{};
inline constexpr ControlStorage LoginKey{ControlSetting::kLoginKey, StoredControlKind::kEditBox};
inline constexpr ControlStorage CheckBoxOption{ControlSetting::kOption, StoredControlKind::kCheckBox};
inline constexpr ControlStorage TextOption{ControlSetting::kOption, StoredControlKind::kEditBox};
inline constexpr ControlStorage PlantOption{ControlSetting::kOption, StoredControlKind::kPlantChoice};
inline constexpr ControlStorage WaterPlantOption{ControlSetting::kOption,
                                                 StoredControlKind::kWaterPlantChoice};
inline constexpr ControlStorage IndexOption{ControlSetting::kOption, StoredControlKind::kIndexChoice};
}  // namespace catalogue_spec

// The whole catalogue, in the order of FLORAVIN_CONTROLS (entry i has the id of position i).
inline constexpr std::array<ControlEntry, kControlCount> kControlCatalogue{{
#define FLORAVIN_CONTROL_ENTRY(ID, NAME, WINDOW, KIND, INITIAL, STORAGE)                   \
  {ControlId(ControlIndex::ID),                                                           \
   NAME,                                                                                  \
   ControlWindow::WINDOW,                                                                 \
   ControlKind::KIND,                                                                     \
   catalogue_spec::INITIAL,                                                               \
   catalogue_spec::STORAGE.setting,                                                       \
   catalogue_spec::STORAGE.setting == ControlSetting::kNone ? std::string_view() : NAME,  \
   catalogue_spec::STORAGE.kind},
    FLORAVIN_CONTROLS(FLORAVIN_CONTROL_ENTRY)
#undef FLORAVIN_CONTROL_ENTRY
}};

constexpr std::string_view ControlId::Name() const { return kControlCatalogue[Position()].name; }

// The entry of an id.
constexpr const ControlEntry& ControlOf(ControlId id) { return kControlCatalogue[id.Position()]; }

// The entry of the window's control of that name; null when the window has none (the names of
// the window's own state, WindowState::kWindow and the like, are no controls).
const ControlEntry* FindControl(ControlWindow window, std::string_view name);

// The options of the settings page, in the order LoadSettings reads them.
std::span<const ControlEntry* const> StoredOptions();

// The ids, as constants named like the controls: kAutoSowBox, kStatusBar, ...
#define FLORAVIN_CONTROL_CONSTANT(ID, NAME, WINDOW, KIND, INITIAL, STORAGE) \
  inline constexpr ControlId ID{ControlIndex::ID};
FLORAVIN_CONTROLS(FLORAVIN_CONTROL_CONSTANT)
#undef FLORAVIN_CONTROL_CONSTANT

// Other names of some controls, for what the code does with them.
// The own-garden refresh interval, in minutes, is also how often the own garden is visited.
inline constexpr ControlId kOwnVisitIntervalEdit = kOwnIntervalEdit;

}  // namespace floravin
