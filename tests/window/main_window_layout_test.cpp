/*
 * Holds the main window's layout to its expected values, from the frame and containers to list
 * columns, settings, edit rules and timers. Most tests look a control up by name through Control()
 * and compare it with a table row, while fixed captions are searched by text and place. The last
 * test pours the layout into a WindowState with FillInitialState and reads the state back. The
 * other tests read the layout directly as data, and none of them changes it, so they can run in
 * any order.
 */
#include "window/main_window_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace floravin {
namespace {

using K = ControlKind;

// Throws on an unknown name, which GoogleTest reports as a failure of the running test, so callers
// need no null check. The reference is used after this call has returned, so it relies on
// MainWindowLayout() handing out a lasting object and not a temporary.
const ControlLayout& Control(const std::string& name) {
  const ControlLayout* c = MainWindowLayout().Find(name);
  if (!c) throw std::runtime_error("no control " + name);
  return *c;
}

TEST(MainWindowLayout, WindowFrame) {
  const auto& layout = MainWindowLayout();
  EXPECT_EQ(layout.outer, (Geometry{50, 50, 700, 500}));
  // Searching backwards from position 0 can match only at the start, so this is a prefix check and
  // the rest of the title is free to change.
  EXPECT_EQ(layout.title.rfind("QQ玫瑰小镇外挂辅助 - Floravin", 0), 0u) << layout.title;
  EXPECT_FALSE(layout.alwaysOnTop);
  // The client area holds the widest and the lowest control exactly.
  EXPECT_EQ(layout.clientWidth, 694);
  // The status bar is the lowest control: its top of 455 and height of 20 give 475. The outer size
  // of 700 by 500 then leaves 6 pixels of width and 25 of height for the frame and title bar.
  EXPECT_EQ(layout.clientHeight, 475);
}

TEST(MainWindowLayout, NamesAreUniqueAndContainersComeFirst) {
  std::set<std::string> seen;
  for (const auto& c : MainWindowLayout().controls) {
    // Lookups go by name, so a second control of the same name could not be told from the first;
    // insert reports false for it.
    EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
    if (!c.parent.empty()) {
      // The parent must have been seen already, not merely exist somewhere. This lets a single
      // pass over the list create each container before the controls inside it.
      EXPECT_TRUE(seen.count(c.parent)) << c.name << " before " << c.parent;
    }
  }
}

TEST(MainWindowLayout, ControlsWithKindParentGeometryAndInitialState) {
  struct Case {
    const char* name;
    ControlKind kind;
    const char* parent;
    // Left, top, width and height, counted from the parent's corner: the caption in the progress
    // panel stands at 2, 1 although the panel itself starts at 450, 61.
    Geometry geometry;
    const char* text;
    // These defaults let a row end after its text. The fields are filled by position, so a row for
    // a hidden control has to give enabled as well, as in "true, false".
    bool enabled = true;
    bool visible = true;
  };
  // The table keeps only the c_str() pointers of these names, so the strings must be named objects
  // that live as long as the table does.
  const std::string tabs = "选择夹1", basic = "选择夹1_基础数据", friends = "选择夹1_好友数据",
                    timer = "选择夹1_成熟计时", shop = "选择夹1_种子商店";
  const Case cases[] = {
      {"显示_顶部广告", K::PictureBox, "", {0, 0, 694, 60}, ""},
      {"选择夹1", K::TabControl, "", {0, 61, 694, 300}, ""},
      {"显示_日志信息", K::EditBox, "", {0, 362, 520, 92}, ""},
      {"显示_状态信息", K::StatusBar, "", {0, 455, 694, 20}, ""},
      {"显示_数据获取", K::Panel, "", {450, 61, 244, 20}, "", true, false},
      {"标签1", K::Label, "显示_数据获取", {2, 1, 168, 18}, "数据处理中,请您稍等片刻 ^_^ !"},
      {"显示_当前进度", K::ProgressBar, "显示_数据获取", {172, 2, 68, 7}, ""},
      {"显示_整体进度", K::ProgressBar, "显示_数据获取", {172, 11, 68, 7}, ""},
      {"功能_开始工作", K::Button, "", {524, 362, 80, 24}, "开始工作"},
      {"功能_停止工作", K::Button, "", {612, 362, 80, 24}, "停止工作", false},
      {"功能_刷新农场", K::Button, "", {524, 392, 80, 24}, "刷新个人"},
      {"功能_清理日志", K::Button, "", {612, 392, 80, 24}, "清理日志"},
      {"功能_进入农场", K::Button, "", {524, 424, 80, 24}, "进入花园"},
      {"功能_隐藏软件", K::Button, "", {612, 424, 80, 24}, "隐藏软件"},
      {"选择夹1_基础数据", K::TabPage, "选择夹1", {0, 0, 694, 300}, "基础数据"},
      {"选择夹1_好友数据", K::TabPage, "选择夹1", {0, 0, 694, 300}, "好友数据"},
      {"选择夹1_成熟计时", K::TabPage, "选择夹1", {0, 0, 694, 300}, "成熟计时"},
      {"选择夹1_种子商店", K::TabPage, "选择夹1", {0, 0, 694, 300}, "种子商店"},
      {"选择夹1_软件设置", K::TabPage, "选择夹1", {0, 0, 694, 300}, "软件设置"},
      {"选择夹1_种植策略", K::TabPage, "选择夹1", {0, 0, 694, 300}, "种植策略"},
      {"基础_我的农场", K::ReportList, basic.c_str(), {2, 21, 448, 232}, ""},
      {"基础_好友数据", K::TreeList, basic.c_str(), {451, 21, 240, 277}, ""},
      {"基础_个人头像", K::PictureBox, basic.c_str(), {2, 255, 42, 42}, ""},
      {"基础_个人名称", K::Label, basic.c_str(), {120, 255, 88, 12}, "花园主人"},
      {"基础_个人号码", K::Label, basic.c_str(), {248, 255, 64, 12}, "0"},
      {"基础_个人金钱", K::Label, basic.c_str(), {352, 255, 96, 12}, "0"},
      {"基础_个人经验", K::Label, basic.c_str(), {120, 270, 80, 12}, "0"},
      {"基础_整体经验", K::Label, basic.c_str(), {212, 270, 80, 12}, "0"},
      {"基础_经验百分", K::Label, basic.c_str(), {312, 270, 32, 12}, "0 %"},
      {"基础_经验等级", K::Label, basic.c_str(), {424, 270, 24, 12}, "0"},
      {"基础_经验头衔", K::Label, basic.c_str(), {488, 270, 64, 12}, "初级花匠", true, false},
      {"基础_个人魅力", K::Label, basic.c_str(), {120, 285, 80, 12}, "0"},
      {"基础_整体魅力", K::Label, basic.c_str(), {212, 285, 80, 12}, "0"},
      {"基础_魅力百分", K::Label, basic.c_str(), {312, 285, 32, 12}, "0 %"},
      {"基础_魅力等级", K::Label, basic.c_str(), {424, 285, 24, 12}, "0"},
      {"基础_蓝钻等级", K::Label, basic.c_str(), {488, 285, 64, 12}, "Lv.0", true, false},
      {"好友_花园主人", K::Label, friends.c_str(), {4, 21, 444, 16}, ""},
      {"好友_好友农场", K::ReportList, friends.c_str(), {2, 38, 448, 260}, ""},
      {"好友_好友列表", K::TreeList, friends.c_str(), {451, 21, 240, 277}, ""},
      {"好友_成熟计算", K::ReportList, timer.c_str(), {2, 21, 689, 277}, ""},
      {"商店_植物商店", K::ReportList, shop.c_str(), {2, 21, 372, 250}, ""},
      {"商店_选择植物", K::Label, shop.c_str(), {8, 273, 296, 24}, ""},
      {"商店_购买植物", K::Button, shop.c_str(), {308, 273, 66, 24}, "购买种子"},
      {"仓库_我的仓库", K::ReportList, shop.c_str(), {376, 21, 182, 250}, ""},
      {"仓库_我的包裹", K::ReportList, shop.c_str(), {560, 21, 128, 250}, ""},
      {"仓库_刷新仓库", K::Button, shop.c_str(), {376, 273, 80, 24}, "刷新仓库"},
      {"仓库_出售全部", K::Button, shop.c_str(), {469, 273, 80, 24}, "出售全部"},
      {"仓库_出售植物", K::Button, shop.c_str(), {562, 273, 126, 24}, "出售选中的植物"},
  };
  // Only the listed controls are compared, and the table's size is not held against the layout's.
  // Captions, settings controls and timers have their own tests below, and a new control has to be
  // added to one of the tables to be checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& control = Control(c.name);
    EXPECT_EQ(control.kind, c.kind);
    EXPECT_EQ(control.parent, c.parent);
    EXPECT_EQ(control.geometry, c.geometry);
    EXPECT_EQ(control.text, c.text);
    EXPECT_EQ(control.enabled, c.enabled);
    EXPECT_EQ(control.visible, c.visible);
  }
}

TEST(MainWindowLayout, StaticCaptionsOfTheBasicPage) {
  struct Case {
    const char* text;
    int left, top;
    // The two hidden captions belong to the title and blue-diamond labels, which the table above
    // also expects to be hidden; each caption and its value have to be shown or hidden together.
    bool visible;
  };
  // Text alone does not identify a caption: "/" occurs twice, at 204, 270 and at 204, 285, so the
  // position is part of the search.
  const Case cases[] = {
      {"欢迎尊敬的:", 48, 255, true}, {"号码:", 216, 255, true},      {"金钱:", 320, 255, true},
      {"您的经验值:", 48, 270, true}, {"/", 204, 270, true},          {"经验等级:", 352, 270, true},
      {"头衔:", 456, 270, false},     {"您的魅力值:", 48, 285, true}, {"/", 204, 285, true},
      {"魅力等级:", 352, 285, true},  {"蓝钻:", 456, 285, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    int found = 0;
    for (const auto& control : MainWindowLayout().controls) {
      if (control.kind != K::Label || control.text != c.text || control.geometry.left != c.left ||
          control.geometry.top != c.top)
        continue;
      ++found;
      // Parent and visibility are checked after the match and are not part of it, so a caption on
      // the wrong page is reported as such and not as absent.
      EXPECT_EQ(control.parent, "选择夹1_基础数据");
      EXPECT_EQ(control.visible, c.visible);
    }
    // Zero means the caption was moved, reworded or lost, and two means that one lies exactly on
    // another.
    EXPECT_EQ(found, 1);
  }
}

TEST(MainWindowLayout, ReportListColumns) {
  // The player's own garden and a friend's garden show the same ten columns, so both rows share
  // this list and must change together.
  const std::vector<std::string> garden = {"编号", "植物名称", "阶段", "虫",   "阴",
                                           "草",   "成熟",     "被偷", "剩余", "当前状态"};
  struct Case {
    const char* name;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {"基础_我的农场", garden},
      {"好友_好友农场", garden},
      {"好友_成熟计算",
       {"序号", "好友", "号码", "植物", "位置", "播种时间", "收获时间", "剩余时间(秒)"}},
      {"商店_植物商店",
       {"编号", "植物名称", "等级", "买价", "周期", "经验", "产量", "卖价", "魅力"}},
      {"仓库_我的仓库", {"编号", "植物名称", "数量", "种子价格", "参考单价", "总价"}},
      {"仓库_我的包裹", {"编号", "植物名称", "数量"}},
      {"策略_种植策略",
       {"编号", "植物名称", "等级", "买价", "成熟(分)", "周期(分)", "每季金币", "每季经验",
        "金币/时", "经验/时", "状态", "推荐"}},
  };
  // Comparing whole vectors checks the number and order of the columns as well as their captions.
  for (const auto& c : cases) EXPECT_EQ(Control(c.name).columns, c.columns) << c.name;
}

TEST(MainWindowLayout, StatusBarPartsAlternateCaptionsAndZeroes) {
  // Captions have even indexes and their figures the odd ones after them, so inserting a single
  // part would shift each later figure. The thirteen fixed widths add up to 660 of the bar's 694
  // pixels; the last part carries -1 in place of a width.
  const std::vector<StatusPart> expected = {
      {"收获数量", 60}, {"0", 30},        {"收获总价", 60}, {"0", 50},        {"偷取数量", 60},
      {"0", 30},        {"偷取总价", 60}, {"0", 50},        {"整体收入", 60}, {"0", 50},
      {"获取经验", 60}, {"0", 30},        {"获取魅力", 60}, {"0", -1}};
  EXPECT_EQ(Control("显示_状态信息").parts, expected);
}

TEST(MainWindowLayout, SettingsGroupBoxesAndTheirControls) {
  struct Group {
    const char* name;
    int top;
    const char* caption;
  };
  for (const auto& g : {Group{"分组框1", 27, "自身设置"}, Group{"分组框2", 72, "好友设置"},
                        Group{"分组框3", 115, "时间设置"}, Group{"分组框4", 155, "辅助设置"},
                        Group{"分组框5", 195, "便民设置"}, Group{"分组框6", 240, "扫描设置"}}) {
    const auto& box = Control(g.name);
    EXPECT_EQ(box.kind, K::GroupBox);
    EXPECT_EQ(box.parent, "选择夹1_软件设置");
    // The boxes differ only in their top. With a height of 40 they never overlap: the first ends
    // at 67 before the second starts at 72, while the third ends at 155, exactly where the fourth
    // starts.
    EXPECT_EQ(box.geometry, (Geometry{8, g.top, 680, 40}));
    EXPECT_EQ(box.text, g.caption);
  }

  struct Case {
    const char* name;
    ControlKind kind;
    // The box is given for each row because a name's prefix does not tell it: 自身_扫描判断 and 自身_自动出售
    // belong to the friends' box, and 自身_成熟守护 to the scan box.
    const char* group;
    int left;
    const char* text;
    // Has a meaning for check boxes only; rows of other kinds expect the plain false.
    bool checked;
  };
  // Checked states: the defaults the settings file falls back to.
  const Case cases[] = {
      {"自身_自动摘取", K::CheckBox, "分组框1", 8, "自动摘取", true},
      {"自身_自动阳光", K::CheckBox, "分组框1", 80, "自动阳光", true},
      {"自身_自动杀虫", K::CheckBox, "分组框1", 152, "自动杀虫", true},
      {"自身_自动锄草", K::CheckBox, "分组框1", 224, "自动锄草", true},
      {"自身_自动开地", K::CheckBox, "分组框1", 296, "自动开地", false},
      {"自身_自动播种", K::CheckBox, "分组框1", 368, "自动播种", false},
      {"自身_播种设置", K::ComboBox, "分组框1", 440, "", false},
      {"自身_种水设置", K::ComboBox, "分组框1", 512, "", false},
      {"自身_自动买种", K::CheckBox, "分组框1", 592, "不够则购买", false},
      {"好友_自动摘取", K::CheckBox, "分组框2", 8, "自动摘取", true},
      {"好友_自动阳光", K::CheckBox, "分组框2", 80, "自动阳光", true},
      {"好友_自动杀虫", K::CheckBox, "分组框2", 152, "自动杀虫", true},
      {"好友_自动锄草", K::CheckBox, "分组框2", 224, "自动锄草", true},
      {"好友_自动经验", K::CheckBox, "分组框2", 296, "每日经验满 500 以后,则停止", false},
      {"自身_扫描判断", K::CheckBox, "分组框2", 475, "不扫未开通", true},
      {"自身_自动出售", K::CheckBox, "分组框2", 568, "偷取后自动出售", false},
      {"时间_好友间隔", K::EditBox, "分组框3", 107, "300", false},
      {"时间_个人间隔", K::EditBox, "分组框3", 355, "20", false},
      {"时间_列表间隔", K::EditBox, "分组框3", 572, "1440", false},
      {"辅助_自动摇花", K::CheckBox, "分组框4", 8, "自动摇花", true},
      {"辅助_自动挖宝", K::CheckBox, "分组框4", 80, "自动挖宝", true},
      {"辅助_自动送花", K::CheckBox, "分组框4", 152, "自动送花给", true},
      {"辅助_送花目标", K::EditBox, "分组框4", 240, "", false},
      {"辅助_自动浇水", K::CheckBox, "分组框4", 328, "自动浇水给", true},
      {"辅助_浇水目标", K::EditBox, "分组框4", 416, "", false},
      {"辅助_自动嫁接", K::CheckBox, "分组框4", 504, "自动嫁接", false},
      {"辅助_领取礼包", K::CheckBox, "分组框4", 576, "自动领取礼包", false},
      {"显示_启动时间", K::Label, "分组框5", 96, "", false},
      {"显示_运行时间", K::Label, "分组框5", 296, "", false},
      {"辅助_自动操作", K::CheckBox, "分组框5", 392, "自动操作", false},
      {"辅助_自动操作_操作", K::ComboBox, "分组框5", 463, "", false},
      {"辅助_自动操作_小时", K::EditBox, "分组框5", 545, "0", false},
      {"辅助_自动操作_分钟", K::EditBox, "分组框5", 608, "0", false},
      {"好友_预读数量", K::EditBox, "分组框6", 96, "4", false},
      {"自身_成熟守护", K::CheckBox, "分组框6", 296, "自己的花成熟即收 (按秒守护)", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& control = Control(c.name);
    EXPECT_EQ(control.kind, c.kind);
    EXPECT_EQ(control.parent, c.group);
    EXPECT_EQ(control.geometry.left, c.left);
    EXPECT_EQ(control.text, c.text);
    EXPECT_EQ(control.checked, c.checked);
    // The top is counted from the box's own corner, so the bound is the box height of 40 and not a
    // position on the page.
    EXPECT_LE(control.geometry.top + control.geometry.height, 40) << "inside its group box";
  }

  // Widths the layout gives.
  EXPECT_EQ(Control("自身_播种设置").geometry.width, 64);
  EXPECT_EQ(Control("自身_种水设置").geometry.width, 73);
  EXPECT_EQ(Control("时间_好友间隔").geometry.width, 69);
  EXPECT_EQ(Control("时间_个人间隔").geometry.width, 69);
  EXPECT_EQ(Control("时间_列表间隔").geometry.width, 48);
  EXPECT_EQ(Control("辅助_送花目标").geometry.width, 80);
  EXPECT_EQ(Control("辅助_浇水目标").geometry.width, 80);
  EXPECT_EQ(Control("显示_启动时间").geometry.width, 112);
  EXPECT_EQ(Control("显示_运行时间").geometry.width, 88);
  // Starting at 463, this box ends at 544, one pixel before the hour box at 545, so it cannot grow
  // without moving the boxes after it.
  EXPECT_EQ(Control("辅助_自动操作_操作").geometry.width, 81);
  EXPECT_EQ(Control("辅助_自动操作_小时").geometry.width, 24);
  EXPECT_EQ(Control("辅助_自动操作_分钟").geometry.width, 24);
}

TEST(MainWindowLayout, StaticCaptionsOfTheSettingsPage) {
  struct Case {
    const char* group;
    const char* text;
    int left;
  };
  // The caption "分钟" stands three times in the same box, so only its left edge tells the three
  // apart.
  const Case cases[] = {{"分组框3", "扫描好友间隔时间", 8},
                        {"分组框3", "分钟", 200},
                        {"分组框3", "刷新个人信息间隔时间", 232},
                        {"分组框3", "分钟", 448},
                        {"分组框3", "更新好友列表间隔时间", 448},
                        {"分组框3", "分钟", 640},
                        {"分组框5", "软件启动时间:", 8},
                        {"分组框5", "本次一共运行:", 216},
                        {"分组框5", "点", 591},
                        {"分组框5", "分", 654},
                        {"分组框6", "同时读取花园", 8},
                        {"分组框6", "个 (1 为逐个读取)", 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.left));
    int found = 0;
    for (const auto& control : MainWindowLayout().controls)
      found += control.kind == K::Label && control.parent == c.group && control.text == c.text &&
               control.geometry.left == c.left;
    EXPECT_EQ(found, 1);
  }
  // The list-interval caption lies over the second "分钟", which it hides.
  const auto& groupControls = MainWindowLayout().ChildrenOf("分组框3");
  // Positions in the list are compared here because the order of siblings decides which one covers
  // the other.
  int hidden = -1, cover = -1;
  for (int i = 0; i < static_cast<int>(groupControls.size()); ++i) {
    if (groupControls[i]->text == "分钟" && groupControls[i]->geometry.left == 448) hidden = i;
    if (groupControls[i]->text == "更新好友列表间隔时间") cover = i;
  }
  EXPECT_LT(hidden, cover) << "the cover comes later, so it lies on top";
  // Both captions start at 448. The hidden one ends at 480, well inside the cover, which reaches
  // 568 and so stops short of the edit box at 572.
  EXPECT_EQ(groupControls[static_cast<std::size_t>(hidden)]->geometry.width, 32);
  EXPECT_EQ(groupControls[static_cast<std::size_t>(cover)]->geometry.width, 120);
}

TEST(MainWindowLayout, ComboItemsWithValues) {
  // Each item pairs its caption with a number. The numbers are not in list order, and 701 does not
  // occur, so an index cannot be turned into a value by arithmetic: index 3 has the value 709.
  const std::vector<ComboItem> water = {
      {"不种水生", 0},     {"千屈菜(水)", 700}, {"水生美人蕉(水)", 704}, {"睡莲(水)", 709},
      {"水葫芦(水)", 702}, {"再力花(水)", 705}, {"水仙(水)", 706},       {"水生鸢尾(水)", 707},
      {"荷花(水)", 708},   {"香蒲(水)", 703}};
  EXPECT_EQ(Control("自身_种水设置").items, water);
  EXPECT_EQ(Control("自身_种水设置").index, 0);

  const auto& operation = Control("辅助_自动操作_操作");
  // The loop below indexes four items, so a shorter list has to stop the test here.
  ASSERT_EQ(operation.items.size(), 4u);
  const char* texts[] = {"关机", "重启", "注销", "关闭软件"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(operation.items[static_cast<std::size_t>(i)].text, texts[i]);
  EXPECT_EQ(operation.index, 0);

  EXPECT_TRUE(Control("自身_播种设置").items.empty()) << "filled from the shop at start-up";
}

TEST(MainWindowLayout, EditBoxRules) {
  struct Case {
    const char* name;
    bool digitsOnly, centred, readOnly;
    int maxLength;
    // With upDown false the two limits stay 0 and bound nothing; the target boxes are such rows.
    bool upDown;
    int minimum, maximum;
  };
  // Length and range agree: three digits reach 999 and four reach 9999. The hour and minute boxes
  // are read-only yet have up-down arrows, with ranges of 0 to 23 and 0 to 59 that allow only
  // valid times of day.
  const Case cases[] = {
      {"时间_好友间隔", true, true, false, 3, true, 1, 999},
      {"时间_个人间隔", true, true, false, 3, true, 1, 999},
      {"时间_列表间隔", true, true, false, 4, true, 1, 9999},
      {"辅助_送花目标", true, true, false, 0, false, 0, 0},
      {"辅助_浇水目标", true, true, false, 0, false, 0, 0},
      {"辅助_自动操作_小时", true, true, true, 2, true, 0, 23},
      {"辅助_自动操作_分钟", true, true, true, 2, true, 0, 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditRules& r = Control(c.name).edit;
    EXPECT_EQ(r.digitsOnly, c.digitsOnly);
    EXPECT_EQ(r.centred, c.centred);
    EXPECT_EQ(r.readOnly, c.readOnly);
    EXPECT_EQ(r.maxLength, c.maxLength);
    EXPECT_EQ(r.upDown, c.upDown);
    EXPECT_EQ(r.upDownMinimum, c.minimum);
    EXPECT_EQ(r.upDownMaximum, c.maximum);
    EXPECT_FALSE(r.password);
    EXPECT_FALSE(r.multiLine);
  }
  // The log box has different rules from the boxes in the table, which are all expected to be
  // single-line, so it is checked apart.
  const EditRules& log = Control("显示_日志信息").edit;
  EXPECT_TRUE(log.multiLine && log.readOnly && log.verticalScrollBar);
  EXPECT_FALSE(log.centred);
  EXPECT_EQ(log.maxLength, 0);
}

TEST(MainWindowLayout, TimersAreInvisibleWithTheirStartingPeriods) {
  struct Case {
    const char* name;
    int periodMs;
  };
  // The three scan timers start with a period of 0, so the layout gives them no interval of its
  // own. The others have fixed periods in milliseconds, such as 60000 for one minute.
  const Case cases[] = {{"时钟_扫描好友", 0},     {"时钟_扫描个人", 0},    {"时钟_扫描列表", 0},
                        {"时钟_保持连接", 60000}, {"时钟_整体计算", 1000}, {"时钟_显示计算", 1000},
                        {"时钟_特效时钟", 10}};
  for (const auto& c : cases) {
    const auto& timer = Control(c.name);
    EXPECT_EQ(timer.kind, K::Timer) << c.name;
    EXPECT_FALSE(timer.visible) << c.name;
    EXPECT_EQ(timer.periodMs, c.periodMs) << c.name;
  }
}

TEST(MainWindowLayout, InitialStateWithoutSettingsFile) {
  WindowState state;
  // Set before the filling on purpose: the check further down expects "0", which shows that old
  // text does not survive.
  state.SetText("基础_个人号码", "12345");
  FillInitialState(MainWindowLayout(), state);

  int ticked = 0, clear = 0;
  for (const auto& c : MainWindowLayout().controls) {
    if (c.kind != K::CheckBox) continue;
    if (c.name == "辅助_自动操作") continue;  // the timed operation is not a stored option
    (state.Checked(c.name) ? ticked : clear)++;
  }
  // The settings table gives the sum: four in the first box, five in the second, four in the
  // fourth and one in the sixth. A changed default must be changed in both tests.
  EXPECT_EQ(ticked, 14);  // with 自身_成熟守护, on unless cleared
  // Seven come from the settings table: three in the first box, two in the second and two in the
  // fourth. The eighth is not listed there.
  EXPECT_EQ(clear, 8);  // with 自动选种, off unless ticked
  EXPECT_EQ(state.Text("时间_好友间隔"), "300");
  EXPECT_EQ(state.Text("时间_个人间隔"), "20");
  EXPECT_EQ(state.Text("时间_列表间隔"), "1440");
  EXPECT_EQ(state.Text("辅助_自动操作_小时"), "0");
  EXPECT_EQ(state.Text("辅助_自动操作_分钟"), "0");
  EXPECT_EQ(state.Index("自身_种水设置"), 0);
  // The items arrive in layout order, so index 3 is the fourth entry, 睡莲(水).
  EXPECT_EQ(state.ComboItems("自身_种水设置")[3].text, "睡莲(水)");
  EXPECT_EQ(state.Index("辅助_自动操作_操作"), 0);
  // For the tab control the index is the selected page, so the window opens on the first one.
  EXPECT_EQ(state.Index("选择夹1"), 0);
  EXPECT_EQ(state.Text("基础_个人号码"), "0") << "filling replaces what was there";
  EXPECT_FALSE(state.Enabled("功能_停止工作"));
  EXPECT_TRUE(state.Enabled("功能_开始工作"));
  EXPECT_FALSE(state.Visible("显示_数据获取"));
  // The window itself is kept in the state under a reserved name, beside its controls, and starts
  // enabled.
  EXPECT_TRUE(state.Enabled(WindowState::kWindow));
  EXPECT_FALSE(state.Checked(WindowState::kAlwaysOnTop));
  // Steps through the odd indexes 1 to 13, which hold the figures; the caption at index 12 is
  // checked after it to show that the two kinds have not changed places.
  for (int part = 1; part < 14; part += 2) EXPECT_EQ(state.Part("显示_状态信息", part), "0");
  EXPECT_EQ(state.Part("显示_状态信息", 12), "获取魅力");
}

}  // namespace
}  // namespace floravin
