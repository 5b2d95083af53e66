#include "window/main_window_layout.h"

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

using K = ControlKind;

const std::vector<std::string> kGardenColumns = {"编号", "植物名称", "阶段", "虫",   "阴",
                                                 "草",   "成熟",     "被偷", "剩余", "当前状态"};

// The controls of each settings group box stand in one row; this is where that row sits inside
// the 40-pixel box.
constexpr int kRowTop = 15;
constexpr int kRowHeight = 20;
constexpr int kComboHeight = 22;
// Where the busy strip begins in the tab row, right of the six tabs.
constexpr int kBusyStripLeft = 450;

class LayoutBuilder {
 public:
  explicit LayoutBuilder(WindowLayout& layout) : layout_(layout) {}

  ControlLayout& Add(std::string name, ControlKind kind, std::string parent, Geometry geometry,
                     std::string text = {}) {
    ControlLayout c;
    c.name = std::move(name);
    c.kind = kind;
    c.parent = std::move(parent);
    c.geometry = geometry;
    c.text = std::move(text);
    layout_.controls.push_back(std::move(c));
    return layout_.controls.back();
  }

  ControlLayout& Label(std::string name, std::string parent, Geometry geometry, std::string text) {
    return Add(std::move(name), K::Label, std::move(parent), geometry, std::move(text));
  }

  ControlLayout& Check(std::string name, std::string parent, int left, int width,
                       std::string caption, bool checked) {
    auto& c = Add(std::move(name), K::CheckBox, std::move(parent),
                  {left, kRowTop, width, kRowHeight}, std::move(caption));
    c.checked = checked;
    return c;
  }

  ControlLayout& Edit(std::string name, std::string parent, Geometry geometry, std::string text,
                      EditRules rules) {
    auto& c = Add(std::move(name), K::EditBox, std::move(parent), geometry, std::move(text));
    c.edit = rules;
    return c;
  }

  ControlLayout& Report(std::string name, std::string parent, Geometry geometry,
                        std::vector<std::string> columns) {
    auto& c = Add(std::move(name), K::ReportList, std::move(parent), geometry);
    c.columns = std::move(columns);
    return c;
  }

  ControlLayout& Timer(std::string name, int periodMs) {
    auto& c = Add(std::move(name), K::Timer, {}, {});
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
  b.Add(std::string(kMainBanner), K::PictureBox, {}, {0, 0, 694, 60});
  b.Add(std::string(kMainTabs), K::TabControl, {}, {0, 61, 694, 300}).index = 0;

  EditRules log;
  log.multiLine = true;
  log.readOnly = true;
  log.verticalScrollBar = true;
  b.Edit(std::string(kLogBox), {}, {0, 362, 520, 92}, {}, log);

  auto& status = b.Add(std::string(kStatusBar), K::StatusBar, {}, {0, 455, 694, 20});
  status.parts = {{"收获数量", 60}, {"0", 30}, {"收获总价", 60}, {"0", 50},
                  {"偷取数量", 60}, {"0", 30}, {"偷取总价", 60}, {"0", 50},
                  {"整体收入", 60}, {"0", 50}, {"获取经验", 60}, {"0", 30},
                  {"获取魅力", 60}, {"0", -1}};

  const struct {
    const char* name;
    const char* caption;
    Geometry geometry;
    bool enabled;
  } buttons[] = {
      {"功能_开始工作", "开始工作", {524, 362, 80, 24}, true},
      {"功能_停止工作", "停止工作", {612, 362, 80, 24}, false},
      {"功能_刷新农场", "刷新个人", {524, 392, 80, 24}, true},
      {"功能_清理日志", "清理日志", {612, 392, 80, 24}, true},
      {"功能_进入农场", "进入花园", {524, 424, 80, 24}, true},
      {"功能_隐藏软件", "隐藏软件", {612, 424, 80, 24}, true},
  };
  for (const auto& button : buttons)
    b.Add(button.name, K::Button, {}, button.geometry, button.caption).enabled = button.enabled;
}

// The busy indicator: a strip in the free end of the tab row, right of the tabs, so that it
// covers no control and every page stays usable while work runs. The label on the left, the
// two bars stacked on the right (the current garden above, the whole task below).
void AddBusyPanel(LayoutBuilder& b) {
  const std::string panel(kBusyPanel);
  b.Add(panel, K::Panel, {}, {kBusyStripLeft, 61, 694 - kBusyStripLeft, 20}).visible = false;
  b.Label("标签1", panel, {2, 1, 168, 18}, "数据处理中,请您稍等片刻 ^_^ !");
  b.Add(std::string(kCurrentProgress), K::ProgressBar, panel,
        {172, 2, 694 - kBusyStripLeft - 176, 7});
  b.Add(std::string(kOverallProgress), K::ProgressBar, panel,
        {172, 11, 694 - kBusyStripLeft - 176, 7});
}

void AddBasicPage(LayoutBuilder& b, const std::string& page) {
  b.Report("基础_我的农场", page, {2, 21, 448, 232}, kGardenColumns);
  b.Add("基础_好友数据", K::TreeList, page, {451, 21, 240, 277});
  b.Add("基础_个人头像", K::PictureBox, page, {2, 255, 42, 42});

  const struct {
    const char* name;
    Geometry geometry;
    const char* text;
    bool visible;
  } labels[] = {
      {"基础_个人名称", {120, 255, 88, 12}, "花园主人", true},
      {"基础_个人号码", {248, 255, 64, 12}, "0", true},
      {"基础_个人金钱", {352, 255, 96, 12}, "0", true},
      {"基础_个人经验", {120, 270, 80, 12}, "0", true},
      {"基础_整体经验", {212, 270, 80, 12}, "0", true},
      {"基础_经验百分", {312, 270, 32, 12}, "0 %", true},
      {"基础_经验等级", {424, 270, 24, 12}, "0", true},
      {"基础_经验头衔", {488, 270, 64, 12}, "初级花匠", false},
      {"基础_个人魅力", {120, 285, 80, 12}, "0", true},
      {"基础_整体魅力", {212, 285, 80, 12}, "0", true},
      {"基础_魅力百分", {312, 285, 32, 12}, "0 %", true},
      {"基础_魅力等级", {424, 285, 24, 12}, "0", true},
      {"基础_蓝钻等级", {488, 285, 64, 12}, "Lv.0", false},
  };
  for (const auto& l : labels) b.Label(l.name, page, l.geometry, l.text).visible = l.visible;

  // Static captions; each reaches to the next control on its row.
  const struct {
    Geometry geometry;
    const char* text;
    bool visible;
  } captions[] = {
      {{48, 255, 72, 12}, "欢迎尊敬的:", true}, {{216, 255, 32, 12}, "号码:", true},
      {{320, 255, 32, 12}, "金钱:", true},      {{48, 270, 72, 12}, "您的经验值:", true},
      {{204, 270, 8, 12}, "/", true},           {{352, 270, 72, 12}, "经验等级:", true},
      {{456, 270, 32, 12}, "头衔:", false},     {{48, 285, 72, 12}, "您的魅力值:", true},
      {{204, 285, 8, 12}, "/", true},           {{352, 285, 72, 12}, "魅力等级:", true},
      {{456, 285, 32, 12}, "蓝钻:", false},
  };
  int n = 0;
  for (const auto& c : captions)
    b.Label("基础_说明" + std::to_string(++n), page, c.geometry, c.text).visible = c.visible;
}

void AddFriendAndTimerPages(LayoutBuilder& b, const std::string& friends,
                            const std::string& timer) {
  // A line naming whose garden the list shows, above it.
  b.Label("好友_花园主人", friends, {4, 21, 444, 16}, {});
  b.Report("好友_好友农场", friends, {2, 38, 448, 260}, kGardenColumns);
  b.Add("好友_好友列表", K::TreeList, friends, {451, 21, 240, 277});
  b.Report("好友_成熟计算", timer, {2, 21, 689, 277},
           {"序号", "好友", "号码", "植物", "位置", "播种时间", "收获时间", "剩余时间(秒)"});
}

void AddShopPage(LayoutBuilder& b, const std::string& page) {
  b.Report("商店_植物商店", page, {2, 21, 372, 250},
           {"编号", "植物名称", "等级", "买价", "周期", "经验", "产量", "卖价", "魅力"});
  b.Label("商店_选择植物", page, {8, 273, 296, 24}, {});
  b.Add("商店_购买植物", K::Button, page, {308, 273, 66, 24}, "购买种子");
  b.Report("仓库_我的仓库", page, {376, 21, 182, 250},
           {"编号", "植物名称", "数量", "种子价格", "参考单价", "总价"});
  b.Report("仓库_我的包裹", page, {560, 21, 128, 250}, {"编号", "植物名称", "数量"});
  b.Add("仓库_刷新仓库", K::Button, page, {376, 273, 80, 24}, "刷新仓库");
  b.Add("仓库_出售全部", K::Button, page, {469, 273, 80, 24}, "出售全部");
  b.Add("仓库_出售植物", K::Button, page, {562, 273, 126, 24}, "出售选中的植物");
}

void AddSettingsPage(LayoutBuilder& b, const std::string& page) {
  const struct {
    const char* name;
    int top;
    const char* caption;
  } groups[] = {{"分组框1", 27, "自身设置"},
                {"分组框2", 72, "好友设置"},
                {"分组框3", 115, "时间设置"},
                {"分组框4", 155, "辅助设置"},
                {"分组框5", 195, "便民设置"}};
  for (const auto& g : groups) b.Add(g.name, K::GroupBox, page, {8, g.top, 680, 40}, g.caption);

  const std::string own = "分组框1";
  b.Check("自身_自动摘取", own, 8, 70, "自动摘取", true);
  b.Check("自身_自动阳光", own, 80, 70, "自动阳光", true);
  b.Check("自身_自动杀虫", own, 152, 70, "自动杀虫", true);
  b.Check("自身_自动锄草", own, 224, 70, "自动锄草", true);
  b.Check("自身_自动开地", own, 296, 70, "自动开地", false);
  b.Check("自身_自动播种", own, 368, 70, "自动播种", false);
  // The plants of the shop; filled in when the shop list is loaded.
  b.Add("自身_播种设置", K::ComboBox, own, {440, kRowTop - 1, 64, kComboHeight});
  auto& water = b.Add("自身_种水设置", K::ComboBox, own, {512, kRowTop - 1, 73, kComboHeight});
  water.items = {{"不种水生", 0},   {"千屈菜(水)", 700},   {"水生美人蕉(水)", 704},
                 {"睡莲(水)", 709}, {"水葫芦(水)", 702},   {"再力花(水)", 705},
                 {"水仙(水)", 706}, {"水生鸢尾(水)", 707}, {"荷花(水)", 708},
                 {"香蒲(水)", 703}};
  water.index = 0;
  b.Check("自身_自动买种", own, 592, 84, "不够则购买", false);

  const std::string friends = "分组框2";
  b.Check("好友_自动摘取", friends, 8, 70, "自动摘取", true);
  b.Check("好友_自动阳光", friends, 80, 70, "自动阳光", true);
  b.Check("好友_自动杀虫", friends, 152, 70, "自动杀虫", true);
  b.Check("好友_自动锄草", friends, 224, 70, "自动锄草", true);
  b.Check("好友_自动经验", friends, 296, 177, "每日经验满 500 以后,则停止", false);
  b.Check("自身_扫描判断", friends, 475, 91, "不扫未开通", true);
  b.Check("自身_自动出售", friends, 568, 108, "偷取后自动出售", false);

  const std::string times = "分组框3";
  b.Label("分组框3_说明1", times, {8, kRowTop, 98, kRowHeight}, "扫描好友间隔时间");
  b.Edit("时间_好友间隔", times, {107, kRowTop, 69, kRowHeight}, "300", UpDown(3, 1, 999));
  b.Label("分组框3_说明2", times, {200, kRowTop, 30, kRowHeight}, "分钟");
  b.Label("分组框3_说明3", times, {232, kRowTop, 122, kRowHeight}, "刷新个人信息间隔时间");
  b.Edit("时间_个人间隔", times, {355, kRowTop, 69, kRowHeight}, "20", UpDown(3, 1, 999));
  // This unit sits under the next caption, which covers it; our captions are transparent,
  // so it is kept hidden rather than drawn through the caption.
  b.Label("分组框3_说明4", times, {448, kRowTop, 32, kRowHeight}, "分钟").visible = false;
  b.Label("分组框3_说明5", times, {448, kRowTop, 120, kRowHeight}, "更新好友列表间隔时间");
  b.Edit("时间_列表间隔", times, {572, kRowTop, 48, kRowHeight}, "1440", UpDown(4, 1, 9999));
  b.Label("分组框3_说明6", times, {640, kRowTop, 30, kRowHeight}, "分钟");

  const std::string side = "分组框4";
  const std::string target(product::kDefaultGiftTarget);
  b.Check("辅助_自动摇花", side, 8, 70, "自动摇花", true);
  b.Check("辅助_自动挖宝", side, 80, 70, "自动挖宝", true);
  b.Check("辅助_自动送花", side, 152, 86, "自动送花给", true);
  b.Edit("辅助_送花目标", side, {240, kRowTop, 80, kRowHeight}, target, DigitsCentred());
  b.Check("辅助_自动浇水", side, 328, 86, "自动浇水给", true);
  b.Edit("辅助_浇水目标", side, {416, kRowTop, 80, kRowHeight}, target, DigitsCentred());
  b.Check("辅助_自动嫁接", side, 504, 70, "自动嫁接", false);
  b.Check("辅助_领取礼包", side, 576, 100, "自动领取礼包", false);

  const std::string handy = "分组框5";
  b.Label("分组框5_说明1", handy, {8, kRowTop, 86, kRowHeight}, "软件启动时间:");
  b.Label("显示_启动时间", handy, {96, kRowTop, 112, kRowHeight}, {});
  b.Label("分组框5_说明2", handy, {216, kRowTop, 80, kRowHeight}, "本次一共运行:");
  b.Label("显示_运行时间", handy, {296, kRowTop, 88, kRowHeight}, {});
  b.Check("辅助_自动操作", handy, 392, 70, "自动操作", false);
  auto& operation =
      b.Add("辅助_自动操作_操作", K::ComboBox, handy, {463, kRowTop - 1, 81, kComboHeight});
  operation.items = {{"关机", 0}, {"重启", 0}, {"注销", 0}, {"关闭软件", 0}};
  operation.index = 0;
  EditRules hour = UpDown(2, 0, 23);
  hour.readOnly = true;
  EditRules minute = UpDown(2, 0, 59);
  minute.readOnly = true;
  b.Edit("辅助_自动操作_小时", handy, {545, kRowTop, 24, kRowHeight}, "0", hour);
  b.Label("分组框5_说明3", handy, {591, kRowTop, 14, kRowHeight}, "点");
  b.Edit("辅助_自动操作_分钟", handy, {608, kRowTop, 24, kRowHeight}, "0", minute);
  b.Label("分组框5_说明4", handy, {654, kRowTop, 14, kRowHeight}, "分");
}

// What each shop plant earns, sortable by any column, and the automatic seed choice.
void AddCropStrategyPage(LayoutBuilder& b, const std::string& page) {
  b.Report(std::string(kCropTable), page, {2, 21, 689, 250}, CropTableColumns());
  b.Label("策略_说明1", page, {8, 275, 40, 20}, "排序:");
  auto& sort =
      b.Add(std::string(kCropSortChoice), K::ComboBox, page, {50, 274, 90, kComboHeight});
  for (const std::string& column : CropTableColumns()) sort.items.push_back({column, 0});
  sort.index = kDefaultCropSortColumn;
  b.Check(std::string(kAutoCropChoiceBox), page, 150, 76, "自动选种", false).geometry.top = 275;
  auto& goal =
      b.Add(std::string(kCropGoalChoice), K::ComboBox, page, {228, 274, 90, kComboHeight});
  goal.items = {{"金币最多", 0}, {"经验最多", 1}};
  goal.index = 0;
  b.Add(std::string(kStatisticsButton), K::Button, page, {434, 273, 80, 24}, "运行统计");
  b.Add(std::string(kCropRefreshButton), K::Button, page, {520, 273, 80, 24}, "刷新");
  b.Add(std::string(kCropExportButton), K::Button, page, {606, 273, 80, 24}, "导出CSV");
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
      {"功能_开始工作", besideLog},
      {"功能_停止工作", besideLog},
      {"功能_刷新农场", besideLog},
      {"功能_清理日志", besideLog},
      {"功能_进入农场", besideLog},
      {"功能_隐藏软件", besideLog},
      {"基础_我的农场", {0, 0, kListShare, 1}},
      {"基础_好友数据", {kListShare, 0, 1, 1}},
      {"好友_花园主人", {0, 0, kListShare, 0}},
      {"好友_好友农场", {0, 0, kListShare, 1}},
      {"好友_好友列表", {kListShare, 0, 1, 1}},
      {"好友_成熟计算", grow},
      {"商店_植物商店", {0, 0, 0.5, 1}},
      {"商店_选择植物", {0, 1, 0.5, 1}},
      {"商店_购买植物", {0.5, 1, 0.5, 1}},
      {"仓库_我的仓库", {0.5, 0, 0.8, 1}},
      {"仓库_我的包裹", {0.8, 0, 1, 1}},
      {"仓库_刷新仓库", {0.5, 1, 0.5, 1}},
      {"仓库_出售全部", {0.5, 1, 0.5, 1}},
      {"仓库_出售植物", {0.8, 1, 0.8, 1}},
      {std::string(kCropTable), grow},
      {std::string(kStatisticsButton), corner},
      {std::string(kCropRefreshButton), corner},
      {std::string(kCropExportButton), corner},
  };
  for (ControlLayout& c : layout.controls) {
    if (const auto it = named.find(c.name); it != named.end()) {
      c.stretch = it->second;
    } else if (c.kind == K::TabPage) {
      c.stretch = grow;
    } else if (c.parent == "选择夹1_基础数据" && c.geometry.top >= 255) {
      c.stretch = down;  // the avatar and the profile figures, below the garden
    } else if (c.parent == "选择夹1_种植策略" && c.geometry.top >= 270) {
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

  const std::string tabs(kMainTabs);
  const char* pageCaptions[] = {"基础数据", "好友数据", "成熟计时", "种子商店", "软件设置",
                               "种植策略"};
  std::vector<std::string> pages;
  for (const char* caption : pageCaptions) {
    pages.push_back(tabs + "_" + caption);
    b.Add(pages.back(), K::TabPage, tabs, {0, 0, 694, 300}, caption);
  }
  AddBasicPage(b, pages[0]);
  AddFriendAndTimerPages(b, pages[1], pages[2]);
  AddShopPage(b, pages[3]);
  AddSettingsPage(b, pages[4]);
  AddCropStrategyPage(b, pages[5]);

  // Added last so that it lies over the tab control.
  AddBusyPanel(b);

  SetStretches(layout);

  b.Timer("时钟_扫描好友", 0);
  b.Timer("时钟_扫描个人", 0);
  b.Timer("时钟_扫描列表", 0);
  b.Timer("时钟_保持连接", 60000);
  b.Timer("时钟_整体计算", 1000);
  b.Timer("时钟_显示计算", 1000);
  b.Timer("时钟_特效时钟", 10);
  return layout;
}

}  // namespace

const WindowLayout& MainWindowLayout() {
  static const WindowLayout layout = BuildMainWindowLayout();
  return layout;
}

}  // namespace floravin
