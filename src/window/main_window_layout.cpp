#include "window/main_window_layout.h"

#include <optional>
#include <map>
#include <string>
#include <utility>

#include "base/product_info.h"

namespace floravin {

const std::vector<std::string>& CropTableColumns() {
  static const std::vector<std::string> columns = {
      "编号",     "植物名称", "等级",    "买价",    "成熟(分)", "周期(分)",
      "每季金币", "每季经验", "金币/时", "经验/时", "状态",     "推荐"};
  return columns;
}

namespace {

const std::vector<std::string> kGardenColumns = {"编号", "植物名称", "阶段", "虫",   "阴",
                                                 "草",   "成熟",     "被偷", "剩余", "当前状态"};

// The controls of each settings group box stand in one row; this is where that row sits inside
// the 40-pixel box.
constexpr int kRowTop = 15;
constexpr int kRowHeight = 20;
constexpr int kComboHeight = 22;
// Where the busy strip begins in the tab row, right of the six tabs.
constexpr int kBusyStripLeft = 450;

// Adds controls of the catalogue: the name, kind and default come from there, the rest is
// the layout's.
class LayoutBuilder {
 public:
  explicit LayoutBuilder(WindowLayout& layout) : layout_(layout) {}

  // parent: none for the window itself.
  ControlLayout& Add(ControlId id, std::optional<ControlId> parent, Geometry geometry,
                     std::string text = {}) {
    const ControlEntry& entry = ControlOf(id);
    ControlLayout c;
    c.name = std::string(entry.name);
    c.kind = entry.kind;
    if (parent) c.parent = std::string(parent->Name());
    c.geometry = geometry;
    c.text = std::move(text);
    switch (entry.initial.of) {
      case ControlDefault::Of::kNothing:
        break;
      case ControlDefault::Of::kChecked:
        c.checked = entry.initial.checked;
        break;
      case ControlDefault::Of::kText:
        c.text = std::string(entry.initial.text);
        break;
      case ControlDefault::Of::kIndex:
        c.index = entry.initial.index;
        break;
    }
    layout_.controls.push_back(std::move(c));
    return layout_.controls.back();
  }

  ControlLayout& Label(ControlId id, ControlId parent, Geometry geometry, std::string text) {
    return Add(id, parent, geometry, std::move(text));
  }

  ControlLayout& Check(ControlId id, ControlId parent, int left, int width, std::string caption) {
    return Add(id, parent, {left, kRowTop, width, kRowHeight}, std::move(caption));
  }

  ControlLayout& Edit(ControlId id, ControlId parent, Geometry geometry, EditRules rules) {
    auto& c = Add(id, parent, geometry);
    c.edit = rules;
    return c;
  }

  ControlLayout& Report(ControlId id, ControlId parent, Geometry geometry,
                        std::vector<std::string> columns) {
    auto& c = Add(id, parent, geometry);
    c.columns = std::move(columns);
    return c;
  }

  ControlLayout& Timer(ControlId id, int periodMs) {
    auto& c = Add(id, std::nullopt, {});
    c.visible = false;
    c.periodMs = periodMs;
    return c;
  }

 private:
  WindowLayout& layout_;
};

EditRules DigitsCentred(int maxLength = 0) {
  EditRules r;
  r.digitsOnly = true;
  r.centred = true;
  r.maxLength = maxLength;
  return r;
}

EditRules UpDown(int maxLength, int minimum, int maximum) {
  EditRules r = DigitsCentred(maxLength);
  r.upDown = true;
  r.upDownMinimum = minimum;
  r.upDownMaximum = maximum;
  return r;
}

void AddMainAreas(LayoutBuilder& b) {
  b.Add(kMainBanner, std::nullopt, {0, 0, 694, 60});
  b.Add(kMainTabs, std::nullopt, {0, 61, 694, 300});

  EditRules log;
  log.multiLine = true;
  log.readOnly = true;
  log.verticalScrollBar = true;
  b.Add(kLogBox, std::nullopt, {0, 362, 520, 92}).edit = log;

  auto& status = b.Add(kStatusBar, std::nullopt, {0, 455, 694, 20});
  status.parts = {{"收获数量", 60}, {"0", 30}, {"收获总价", 60}, {"0", 50},
                  {"偷取数量", 60}, {"0", 30}, {"偷取总价", 60}, {"0", 50},
                  {"整体收入", 60}, {"0", 50}, {"获取经验", 60}, {"0", 30},
                  {"获取魅力", 60}, {"0", -1}};

  const struct {
    ControlId id;
    const char* caption;
    Geometry geometry;
    bool enabled;
  } buttons[] = {
      {kStartWorkButton, "开始工作", {524, 362, 80, 24}, true},
      {kStopWorkButton, "停止工作", {612, 362, 80, 24}, false},
      {kRefreshOwnButton, "刷新个人", {524, 392, 80, 24}, true},
      {kClearLogButton, "清理日志", {612, 392, 80, 24}, true},
      {kEnterGardenButton, "进入花园", {524, 424, 80, 24}, true},
      {kHideButton, "隐藏软件", {612, 424, 80, 24}, true},
  };
  for (const auto& button : buttons)
    b.Add(button.id, std::nullopt, button.geometry, button.caption).enabled = button.enabled;
}

// The busy indicator: a strip in the free end of the tab row, right of the tabs, so that it
// covers no control and every page stays usable while work runs. The label on the left, the
// two bars stacked on the right (the current garden above, the whole task below).
void AddBusyPanel(LayoutBuilder& b) {
  b.Add(kBusyPanel, std::nullopt, {kBusyStripLeft, 61, 694 - kBusyStripLeft, 20}).visible = false;
  b.Label(kBusyPanelCaption, kBusyPanel, {2, 1, 168, 18}, "数据处理中,请您稍等片刻 ^_^ !");
  b.Add(kCurrentProgress, kBusyPanel, {172, 2, 694 - kBusyStripLeft - 176, 7});
  b.Add(kOverallProgress, kBusyPanel, {172, 11, 694 - kBusyStripLeft - 176, 7});
}

void AddBasicPage(LayoutBuilder& b) {
  const ControlId page = kBasicTabPage;
  b.Report(kOwnGardenList, page, {2, 21, 448, 232}, kGardenColumns);
  b.Add(kBasicFriendTree, page, {451, 21, 240, 277});
  b.Add(kAvatarPicture, page, {2, 255, 42, 42});

  const struct {
    ControlId id;
    Geometry geometry;
    const char* text;
    bool visible;
  } labels[] = {
      {kNicknameLabel, {120, 255, 88, 12}, "花园主人", true},
      {kPlayerNumberLabel, {248, 255, 64, 12}, "0", true},
      {kGoldLabel, {352, 255, 96, 12}, "0", true},
      {kExperienceLabel, {120, 270, 80, 12}, "0", true},
      {kNextExperienceLabel, {212, 270, 80, 12}, "0", true},
      {kExperiencePercentLabel, {312, 270, 32, 12}, "0 %", true},
      {kExperienceLevelLabel, {424, 270, 24, 12}, "0", true},
      {kTitleLabel, {488, 270, 64, 12}, "初级花匠", false},
      {kCharmLabel, {120, 285, 80, 12}, "0", true},
      {kNextCharmLabel, {212, 285, 80, 12}, "0", true},
      {kCharmPercentLabel, {312, 285, 32, 12}, "0 %", true},
      {kCharmLevelLabel, {424, 285, 24, 12}, "0", true},
      {kBlueDiamondLabel, {488, 285, 64, 12}, "Lv.0", false},
  };
  for (const auto& l : labels) b.Label(l.id, page, l.geometry, l.text).visible = l.visible;

  // Static captions; each reaches to the next control on its row.
  const struct {
    ControlId id;
    Geometry geometry;
    const char* text;
    bool visible;
  } captions[] = {
      {kBasicCaption1, {48, 255, 72, 12}, "欢迎尊敬的:", true},
      {kBasicCaption2, {216, 255, 32, 12}, "号码:", true},
      {kBasicCaption3, {320, 255, 32, 12}, "金钱:", true},
      {kBasicCaption4, {48, 270, 72, 12}, "您的经验值:", true},
      {kBasicCaption5, {204, 270, 8, 12}, "/", true},
      {kBasicCaption6, {352, 270, 72, 12}, "经验等级:", true},
      {kBasicCaption7, {456, 270, 32, 12}, "头衔:", false},
      {kBasicCaption8, {48, 285, 72, 12}, "您的魅力值:", true},
      {kBasicCaption9, {204, 285, 8, 12}, "/", true},
      {kBasicCaption10, {352, 285, 72, 12}, "魅力等级:", true},
      {kBasicCaption11, {456, 285, 32, 12}, "蓝钻:", false},
  };
  for (const auto& c : captions) b.Label(c.id, page, c.geometry, c.text).visible = c.visible;
}

void AddFriendAndTrackerPages(LayoutBuilder& b) {
  // A line naming whose garden the list shows, above it.
  b.Label(kFriendGardenOwnerLabel, kFriendTabPage, {4, 21, 444, 16}, {});
  b.Report(kFriendGardenList, kFriendTabPage, {2, 38, 448, 260}, kGardenColumns);
  b.Add(kFriendTree, kFriendTabPage, {451, 21, 240, 277});
  b.Report(kTrackerList, kTrackerTabPage, {2, 21, 689, 277},
           {"序号", "好友", "号码", "植物", "位置", "播种时间", "收获时间", "剩余时间(秒)"});
}

void AddShopPage(LayoutBuilder& b) {
  const ControlId page = kShopTabPage;
  b.Report(kShopListControl, page, {2, 21, 372, 250},
           {"编号", "植物名称", "等级", "买价", "周期", "经验", "产量", "卖价", "魅力"});
  b.Label(kChosenPlantLabel, page, {8, 273, 296, 24}, {});
  b.Add(kBuySeedButton, page, {308, 273, 66, 24}, "购买种子");
  b.Report(kWarehouseList, page, {376, 21, 182, 250},
           {"编号", "植物名称", "数量", "种子价格", "参考单价", "总价"});
  b.Report(kSeedPackageList, page, {560, 21, 128, 250}, {"编号", "植物名称", "数量"});
  b.Add(kRefreshWarehouseButton, page, {376, 273, 80, 24}, "刷新仓库");
  b.Add(kSellAllButton, page, {469, 273, 80, 24}, "出售全部");
  b.Add(kSellSelectedButton, page, {562, 273, 126, 24}, "出售选中的植物");
}

// The settings page's last groups: 辅助设置 (the game's extras, gifts and watering), 扫描设置
// (gardens read ahead, the own garden guarded) and 便民设置 (the run's clock and what to do at
// a set time).
void AddAidGroups(LayoutBuilder& b) {
  const ControlId side = kSideOptionsGroup;
  b.Check(kShakeTreeBox, side, 8, 70, "自动摇花");
  b.Check(kDigTreasureBox, side, 80, 70, "自动挖宝");
  b.Check(kSendRosesBox, side, 152, 86, "自动送花给");
  b.Edit(kRoseTargetEdit, side, {240, kRowTop, 80, kRowHeight}, DigitsCentred());
  b.Check(kWaterFriendBox, side, 328, 86, "自动浇水给");
  b.Edit(kWaterTargetEdit, side, {416, kRowTop, 80, kRowHeight}, DigitsCentred());
  b.Check(kGraftBox, side, 504, 70, "自动嫁接");
  b.Check(kCollectGiftsBox, side, 576, 100, "自动领取礼包");

  const ControlId sweep = kSweepOptionsGroup;
  b.Label(kSweepCaption1, sweep, {8, kRowTop, 86, kRowHeight}, "同时读取花园");
  b.Edit(kReadAheadEdit, sweep, {96, kRowTop, 40, kRowHeight}, UpDown(1, 1, 8));
  b.Label(kSweepCaption2, sweep, {160, kRowTop, 130, kRowHeight}, "个 (1 为逐个读取)");
  b.Check(kOwnGuardBox, sweep, 296, 190, "自己的花成熟即收 (按秒守护)");

  const ControlId handy = kHandyOptionsGroup;
  b.Label(kHandyCaption1, handy, {8, kRowTop, 86, kRowHeight}, "软件启动时间:");
  b.Label(kStartTimeLabel, handy, {96, kRowTop, 112, kRowHeight}, {});
  b.Label(kHandyCaption2, handy, {216, kRowTop, 80, kRowHeight}, "本次一共运行:");
  b.Label(kRunTimeLabel, handy, {296, kRowTop, 88, kRowHeight}, {});
  b.Check(kTimedOperationBox, handy, 392, 70, "自动操作");
  auto& operation = b.Add(kTimedOperationChoice, handy, {463, kRowTop - 1, 81, kComboHeight});
  operation.items = {{"关机", 0}, {"重启", 0}, {"注销", 0}, {"关闭软件", 0}};
  EditRules hour = UpDown(2, 0, 23);
  hour.readOnly = true;
  EditRules minute = UpDown(2, 0, 59);
  minute.readOnly = true;
  b.Edit(kTimedOperationHour, handy, {545, kRowTop, 24, kRowHeight}, hour);
  b.Label(kHandyCaption3, handy, {591, kRowTop, 14, kRowHeight}, "点");
  b.Edit(kTimedOperationMinute, handy, {608, kRowTop, 24, kRowHeight}, minute);
  b.Label(kHandyCaption4, handy, {654, kRowTop, 14, kRowHeight}, "分");
}

void AddSettingsPage(LayoutBuilder& b) {
  const struct {
    ControlId id;
    int top;
    const char* caption;
  } groups[] = {{kOwnOptionsGroup, 27, "自身设置"},
                {kFriendOptionsGroup, 72, "好友设置"},
                {kTimeOptionsGroup, 115, "时间设置"},
                {kSideOptionsGroup, 155, "辅助设置"},
                {kHandyOptionsGroup, 195, "便民设置"},
                {kSweepOptionsGroup, 240, "扫描设置"}};
  for (const auto& g : groups) b.Add(g.id, kSettingsTabPage, {8, g.top, 680, 40}, g.caption);

  const ControlId own = kOwnOptionsGroup;
  b.Check(kOwnHarvestBox, own, 8, 70, "自动摘取");
  b.Check(kOwnSunshineBox, own, 80, 70, "自动阳光");
  b.Check(kOwnPestsBox, own, 152, 70, "自动杀虫");
  b.Check(kOwnWeedsBox, own, 224, 70, "自动锄草");
  b.Check(kOpenPlotsBox, own, 296, 70, "自动开地");
  b.Check(kAutoSowBox, own, 368, 70, "自动播种");
  // The plants of the shop; filled in when the shop list is loaded.
  b.Add(kSowingChoiceControl, own, {440, kRowTop - 1, 64, kComboHeight});
  auto& water = b.Add(kWaterPlantChoice, own, {512, kRowTop - 1, 73, kComboHeight});
  water.items = {{"不种水生", 0},   {"千屈菜(水)", 700},   {"水生美人蕉(水)", 704},
                 {"睡莲(水)", 709}, {"水葫芦(水)", 702},   {"再力花(水)", 705},
                 {"水仙(水)", 706}, {"水生鸢尾(水)", 707}, {"荷花(水)", 708},
                 {"香蒲(水)", 703}};
  b.Check(kAutoBuySeedBox, own, 592, 84, "不够则购买");

  const ControlId friends = kFriendOptionsGroup;
  b.Check(kFriendHarvestBox, friends, 8, 70, "自动摘取");
  b.Check(kFriendSunshineBox, friends, 80, 70, "自动阳光");
  b.Check(kFriendPestsBox, friends, 152, 70, "自动杀虫");
  b.Check(kFriendWeedsBox, friends, 224, 70, "自动锄草");
  b.Check(kExperienceCapBox, friends, 296, 177, "每日经验满 500 以后,则停止");
  b.Check(kSkipNoGoldBox, friends, 475, 91, "不扫未开通");
  b.Check(kAutoSellBox, friends, 568, 108, "偷取后自动出售");

  const ControlId times = kTimeOptionsGroup;
  b.Label(kTimeCaption1, times, {8, kRowTop, 98, kRowHeight}, "扫描好友间隔时间");
  b.Edit(kFriendIntervalEdit, times, {107, kRowTop, 69, kRowHeight}, UpDown(3, 1, 999));
  b.Label(kTimeCaption2, times, {200, kRowTop, 30, kRowHeight}, "分钟");
  b.Label(kTimeCaption3, times, {232, kRowTop, 122, kRowHeight}, "刷新个人信息间隔时间");
  b.Edit(kOwnIntervalEdit, times, {355, kRowTop, 69, kRowHeight}, UpDown(3, 1, 999));
  // This unit sits under the next caption, which covers it; our captions are transparent,
  // so it is kept hidden rather than drawn through the caption.
  b.Label(kTimeCaption4, times, {448, kRowTop, 32, kRowHeight}, "分钟").visible = false;
  b.Label(kTimeCaption5, times, {448, kRowTop, 120, kRowHeight}, "更新好友列表间隔时间");
  b.Edit(kListIntervalEdit, times, {572, kRowTop, 48, kRowHeight}, UpDown(4, 1, 9999));
  b.Label(kTimeCaption6, times, {640, kRowTop, 30, kRowHeight}, "分钟");

  AddAidGroups(b);
}

// What each shop plant earns, sortable by any column, and the automatic seed choice.
void AddCropStrategyPage(LayoutBuilder& b) {
  const ControlId page = kCropStrategyTabPage;
  b.Report(kCropTable, page, {2, 21, 689, 250}, CropTableColumns());
  b.Label(kCropCaption, page, {8, 275, 40, 20}, "排序:");
  auto& sort = b.Add(kCropSortChoice, page, {50, 274, 90, kComboHeight});
  for (const std::string& column : CropTableColumns()) sort.items.push_back({column, 0});
  b.Check(kAutoCropChoiceBox, page, 150, 76, "自动选种").geometry.top = 275;
  auto& goal = b.Add(kCropGoalChoice, page, {228, 274, 90, kComboHeight});
  goal.items = {{"金币最多", 0}, {"经验最多", 1}};
  b.Label(kCropCycleNote, page, {324, 277, 106, 20}, {});
  b.Add(kStatisticsButton, page, {434, 273, 80, 24}, "运行统计");
  b.Add(kCropRefreshButton, page, {520, 273, 80, 24}, "刷新");
  b.Add(kCropExportButton, page, {606, 273, 80, 24}, "导出CSV");
}

// How each control follows the window as it grows: the tab pages' lists, trees and the log
// take the extra room, what sits below or right of them moves along. The tab control takes
// most of the extra height and the log the rest; on the pages side by side lists share the
// extra width. Controls not named stay at their place (the settings page's rows).
void SetStretches(WindowLayout& layout) {
  constexpr double kTabsShare = 0.7;  // of the extra height; the log gets the rest
  constexpr double kListShare = 0.7;  // of the extra width, for a list beside a friend tree
  const Stretch grow{0, 0, 1, 1};
  const Stretch down{0, 1, 0, 1};
  const Stretch corner{1, 1, 1, 1};
  const Stretch besideLog{1, kTabsShare, 1, kTabsShare};  // the buttons keep to the log's top
  const std::map<std::string, Stretch, std::less<>> named = {
      {std::string(kMainBanner), {0, 0, 1, 0}},
      {std::string(kMainTabs), {0, 0, 1, kTabsShare}},
      {std::string(kLogBox), {0, kTabsShare, 1, 1}},
      {std::string(kStatusBar), {0, 1, 1, 1}},
      {std::string(kBusyPanel), {1, 0, 1, 0}},
      {std::string(kStartWorkButton), besideLog},
      {std::string(kStopWorkButton), besideLog},
      {std::string(kRefreshOwnButton), besideLog},
      {std::string(kClearLogButton), besideLog},
      {std::string(kEnterGardenButton), besideLog},
      {std::string(kHideButton), besideLog},
      {std::string(kOwnGardenList), {0, 0, kListShare, 1}},
      {std::string(kBasicFriendTree), {kListShare, 0, 1, 1}},
      {std::string(kFriendGardenOwnerLabel), {0, 0, kListShare, 0}},
      {std::string(kFriendGardenList), {0, 0, kListShare, 1}},
      {std::string(kFriendTree), {kListShare, 0, 1, 1}},
      {std::string(kTrackerList), grow},
      {std::string(kShopListControl), {0, 0, 0.5, 1}},
      {std::string(kChosenPlantLabel), {0, 1, 0.5, 1}},
      {std::string(kBuySeedButton), {0.5, 1, 0.5, 1}},
      {std::string(kWarehouseList), {0.5, 0, 0.8, 1}},
      {std::string(kSeedPackageList), {0.8, 0, 1, 1}},
      {std::string(kRefreshWarehouseButton), {0.5, 1, 0.5, 1}},
      {std::string(kSellAllButton), {0.5, 1, 0.5, 1}},
      {std::string(kSellSelectedButton), {0.8, 1, 0.8, 1}},
      {std::string(kCropTable), grow},
      {std::string(kStatisticsButton), corner},
      {std::string(kCropRefreshButton), corner},
      {std::string(kCropExportButton), corner},
  };
  for (ControlLayout& c : layout.controls) {
    if (const auto it = named.find(c.name); it != named.end()) {
      c.stretch = it->second;
    } else if (c.kind == ControlKind::TabPage) {
      c.stretch = grow;
    } else if (c.parent == kBasicTabPage && c.geometry.top >= 255) {
      c.stretch = down;  // the avatar and the profile figures, below the garden
    } else if (c.parent == kCropStrategyTabPage && c.geometry.top >= 270) {
      c.stretch = down;  // the sort and goal choices, below the crop table
    }
  }
}

WindowLayout BuildMainWindowLayout() {
  WindowLayout layout;
  layout.name = "主窗口";
  layout.title = "QQ玫瑰小镇外挂辅助 - Floravin  " + std::string(product::kCredit);
  layout.outer = {50, 50, 700, 500};
  layout.clientWidth = 694;
  layout.clientHeight = 475;
  layout.resizable = true;

  LayoutBuilder b(layout);
  AddMainAreas(b);

  const struct {
    ControlId id;
    const char* caption;
  } pages[] = {{kBasicTabPage, "基础数据"},    {kFriendTabPage, "好友数据"},
               {kTrackerTabPage, "成熟计时"},  {kShopTabPage, "种子商店"},
               {kSettingsTabPage, "软件设置"}, {kCropStrategyTabPage, "种植策略"}};
  for (const auto& page : pages) b.Add(page.id, kMainTabs, {0, 0, 694, 300}, page.caption);
  AddBasicPage(b);
  AddFriendAndTrackerPages(b);
  AddShopPage(b);
  AddSettingsPage(b);
  AddCropStrategyPage(b);

  // Added last so that it lies over the tab control.
  AddBusyPanel(b);

  SetStretches(layout);

  b.Timer(kFriendSweepTimer, 0);
  b.Timer(kOwnRefreshTimer, 0);
  b.Timer(kFriendListTimer, 0);
  b.Timer(kKeepAliveTimer, 60000);
  b.Timer(kTrackerTimer, 1000);
  b.Timer(kClockTimer, 1000);
  b.Timer(kMainRippleTimer, 10);
  return layout;
}

}  // namespace

const WindowLayout& MainWindowLayout() {
  static const WindowLayout layout = BuildMainWindowLayout();
  return layout;
}

}  // namespace floravin
