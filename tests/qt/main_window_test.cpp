/*
 * Checks the main window as a two-way view of a shared state, with a log, scripted dialogs and a
 * recording shell around it. The fixture fills the state from the layout table and builds the
 * window over it. Changes to the state or the log, from whichever thread, are drawn once the event
 * loop runs, hence the Settle or WaitFor before the widgets are read. User input goes the other
 * way: the widget's signal writes the state first and then calls the handlers bound by control
 * name. Later tests cover closing, the tray, resizing and the layout kept in the settings file.
 */
#include "qt/main_window.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <thread>

#include "base/product_info.h"
#include "gui_test_helpers.h"
#include "qt/control_widgets.h"
#include "settings/settings_file.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

using testing::RecordingShell;
using testing::Settle;
using testing::WaitFor;

// Goes through UTF-8, which is how the Chinese control names and texts are held in std::string.
QString Q(const std::string& text) { return QString::fromStdString(text); }

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() : log(clock) {
    FillInitialState(MainWindowLayout(), state);
    window = std::make_unique<MainWindow>(state, log, dialogs, shell);
    // Takes the place of really ending the program: a test can count how often the window asked
    // for it, and the test process goes on.
    window->SetEndProgram([this] { ++ended; });
  }

  template <typename T>
  T* Find(const std::string& name) {
    T* widget = window->findChild<T*>(Q(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // The clock stands still, so log lines have a known stamp: 2009-9-5 8:3:7, written without
  // leading zeros. It is declared before the log, which is constructed from it.
  ManualClock clock{LocalTime{2009, 9, 5, 8, 3, 7}};
  WindowState state;
  ActivityLog log;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  int ended = 0;
  // Last of the members, so it is destroyed before the state, log, dialogs and shell it was given.
  std::unique_ptr<MainWindow> window;
};

// The widget's rectangle in the coordinates the layout uses for its container.
QRect LayoutRect(QWidget* widget, QWidget* tabs) {
  QWidget* parent = widget->parentWidget();
  // Qt places a page's children relative to the page, while the layout counts from the corner of
  // the tab control. A control at (0, 0) of a page that begins at (2, 21) therefore comes out as
  // (2, 21). Children of groups, panels or the window itself already have the layout's origin, and
  // tabs is not used for them.
  if (KindOf(parent) == ControlKind::TabPage)
    return QRect(widget->mapTo(tabs, QPoint(0, 0)), widget->size());
  return widget->geometry();
}

TEST_F(MainWindowTest, WindowFrameTitleAndFont) {
  window->show();
  Settle();
  EXPECT_EQ(window->objectName(), "主窗口");
  EXPECT_TRUE(window->windowTitle().startsWith("QQ玫瑰小镇外挂辅助 - Floravin"));
  EXPECT_TRUE(window->windowTitle().contains(Q(std::string(product::kCredit))));
  EXPECT_EQ(window->size(), QSize(694, 475));
  EXPECT_EQ(window->pos(), QPoint(50, 50));
  EXPECT_EQ(window->font().family(), "Noto Sans CJK SC");
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(MainWindowTest, EveryControlIsItsKindOfWidgetWithItsInitialState) {
  // Counts the ticked boxes met in the loop. Each box is compared with its own layout entry, which
  // would still agree if an entry lost its tick by mistake; the fixed total at the end catches
  // that.
  int checked = 0;
  for (const ControlLayout& c : MainWindowLayout().controls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = window->findChild<QWidget*>(Q(c.name));
    // A timer has nothing to show, so the layout lists it but no widget may carry its name.
    if (c.kind == ControlKind::Timer) {
      EXPECT_EQ(widget, nullptr);
      continue;
    }
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(KindOf(widget), c.kind);
    EXPECT_EQ(window->Control(c.name), widget);
    if (c.kind != ControlKind::TabPage) {
      // The window is not shown in this test, so isVisible would be false throughout. isHidden
      // tells whether the widget itself was hidden. Tab pages are left out because the tab control
      // hides the pages that are not in front.
      EXPECT_EQ(widget->isHidden(), !c.visible);
      // Asks for the widget's own setting relative to its parent, so a disabled container does not
      // make its children look disabled.
      EXPECT_EQ(widget->isEnabledTo(widget->parentWidget()), c.enabled);
    }
    // A tab page is left out because QTabWidget moves its pages into an inner stack, which makes
    // that stack their parent. An empty parent name has no container to compare with.
    if (!c.parent.empty() && c.kind != ControlKind::TabPage) {
      const QWidget* parent = window->Control(c.parent);
      EXPECT_EQ(widget->parentWidget(), parent);
    }
    switch (c.kind) {
      case ControlKind::PictureBox:
        EXPECT_NE(qobject_cast<PictureBox*>(widget), nullptr);
        break;
      case ControlKind::TabPage: {
        auto* tabs = qobject_cast<QTabWidget*>(window->Control(c.parent));
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(tabs->tabText(tabs->indexOf(widget)), Q(c.text));
        break;
      }
      case ControlKind::GroupBox:
        EXPECT_EQ(qobject_cast<QGroupBox*>(widget)->title(), Q(c.text));
        break;
      case ControlKind::Panel:
        EXPECT_NE(qobject_cast<QFrame*>(widget), nullptr);
        break;
      case ControlKind::Label:
        EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), Q(c.text));
        break;
      case ControlKind::EditBox:
        // Three widgets serve the one edit box kind: a plain text edit for several lines, a box
        // with arrows whose text sits in an inner editor, and a line edit for the rest. The flags
        // are tested in this order, so a multi-line entry is not looked at for arrows.
        if (c.edit.multiLine) {
          EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(widget)->isReadOnly());
        } else if (c.edit.upDown) {
          EXPECT_EQ(qobject_cast<UpDownBox*>(widget)->Editor()->text(), Q(c.text));
        } else {
          EXPECT_EQ(qobject_cast<QLineEdit*>(widget)->text(), Q(c.text));
        }
        break;
      case ControlKind::Button:
        EXPECT_EQ(qobject_cast<QPushButton*>(widget)->text(), Q(c.text));
        break;
      case ControlKind::CheckBox:
        EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->text(), Q(c.text));
        EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->isChecked(), c.checked);
        checked += c.checked;
        break;
      case ControlKind::ComboBox: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        ASSERT_EQ(combo->count(), static_cast<int>(c.items.size()));
        for (int i = 0; i < combo->count(); ++i) {
          EXPECT_EQ(combo->itemText(i), Q(c.items[static_cast<std::size_t>(i)].text));
          // The number behind an item is compared as well as its text, since the number is what a
          // handler reads through the item's data.
          EXPECT_EQ(combo->itemData(i).toLongLong(), c.items[static_cast<std::size_t>(i)].value);
        }
        EXPECT_EQ(combo->currentIndex(), c.index);
        break;
      }
      case ControlKind::ReportList: {
        auto* list = qobject_cast<QTreeWidget*>(widget);
        ASSERT_EQ(list->columnCount(), static_cast<int>(c.columns.size()));
        for (int i = 0; i < list->columnCount(); ++i)
          EXPECT_EQ(list->headerItem()->text(i), Q(c.columns[static_cast<std::size_t>(i)]));
        EXPECT_FALSE(list->isHeaderHidden());
        EXPECT_FALSE(list->rootIsDecorated());
        break;
      }
      case ControlKind::TreeList:
        EXPECT_TRUE(qobject_cast<QTreeWidget*>(widget)->isHeaderHidden());
        break;
      case ControlKind::ProgressBar:
        EXPECT_NE(qobject_cast<QProgressBar*>(widget), nullptr);
        break;
      case ControlKind::StatusBar:
        EXPECT_EQ(qobject_cast<StatusBar*>(widget)->PartCount(), 14);
        break;
      case ControlKind::TabControl:
        EXPECT_EQ(qobject_cast<QTabWidget*>(widget)->count(), 6);
        EXPECT_EQ(qobject_cast<QTabWidget*>(widget)->currentIndex(), 0);
        break;
      default:
        break;
    }
  }
  // The sum over the whole layout; a changed default tick has to be changed here too.
  EXPECT_EQ(checked, 14);
}

TEST_F(MainWindowTest, ControlsSitWhereTheLayoutPutsThem) {
  window->show();
  Settle();
  QWidget* tabs = window->Control(kMainTabs);
  for (int page = 0; page < 5; ++page) {
    // A page that has not been in front may not have been given its final size yet, so pages are
    // brought forward before their controls are measured.
    state.SetIndex(kMainTabs, page);  // lay out every page
    Settle();
  }
  for (const ControlLayout& c : MainWindowLayout().controls) {
    // Timers have no widget, and a page takes its rectangle from the tab control, so neither has a
    // place of its own to compare.
    if (c.kind == ControlKind::Timer || c.kind == ControlKind::TabPage) continue;
    SCOPED_TRACE(c.name);
    QWidget* widget = window->Control(c.name);
    const QRect rect = LayoutRect(widget, tabs);
    const QRect expected(c.geometry.left, c.geometry.top, c.geometry.width, c.geometry.height);
    if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox) {
      // Grown to the font's height around the same middle, and maybe to the right.
      EXPECT_EQ(rect.left(), expected.left());
      EXPECT_GE(rect.width(), expected.width());
      // One pixel of slack allows for whole-number centres. A label 12 high at top 10 has its
      // centre at 15; grown to 17 high from top 8, the centre is at 16.
      EXPECT_LE(std::abs(rect.center().y() - expected.center().y()), 1);
    } else if (c.kind == ControlKind::EditBox && c.edit.upDown) {
      EXPECT_EQ(rect.topLeft(), expected.topLeft());
      // The layout's width covers the text box alone, and the arrows add 17 pixels to its right.
      // The top left corner must not move, or the text would leave its place.
      EXPECT_EQ(rect.width(), expected.width() + 17) << "arrows outside the box";
    } else {
      EXPECT_EQ(rect, expected);
    }
  }
}

TEST_F(MainWindowTest, StatusBarPartsAndWidths) {
  window->show();
  Settle();
  auto* bar = Find<StatusBar>(std::string(kStatusBar));
  // The first thirteen widths add up to 660, and the last part takes what remains of the 694 pixel
  // window, which is 34. Even parts are captions and odd parts are the figures beside them.
  const int widths[] = {60, 30, 60, 50, 60, 30, 60, 50, 60, 50, 60, 30, 60, 694 - 660};
  const char* texts[] = {"收获数量", "0", "收获总价", "0", "偷取数量", "0", "偷取总价", "0",
                         "整体收入", "0", "获取经验", "0", "获取魅力", "0"};
  int left = 0;
  for (int i = 0; i < 14; ++i) {
    EXPECT_EQ(bar->PartText(i), texts[i]) << i;
    // left is the running sum of the widths before this part, so a gap or an overlap shows up at
    // once. Part 4, for example, starts at 60 + 30 + 60 + 50 = 200.
    EXPECT_EQ(bar->PartCell(i)->geometry(), QRect(left, 0, widths[i], 20)) << i;
    left += widths[i];
  }
  // Parts count from zero, so 5 is the figure next to the third caption. It holds 0 and 3 is added
  // to it, giving 3.
  state.AddToPart(kStatusBar, 5, 3);
  Settle();
  EXPECT_EQ(bar->PartText(5), "3");
}

TEST_F(MainWindowTest, EditBoxesTakeOnlyWhatTheirRulesAllow) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;
  };
  // Each box starts empty, then gets the typed keys.
  const Case cases[] = {
      {"时间_好友间隔", "a1b2c3d4", "123"},
      {"时间_个人间隔", "9x99", "999"},
      {"时间_列表间隔", "12345", "1234"},
      {"辅助_送花目标", "10a00-1", "10001"},
      {"辅助_浇水目标", "Q12345678901", "12345678901"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = window->Control(c.name);
    // A box with arrows is a composite whose typing happens in its inner editor, so the keys must
    // go there. The other boxes are line edits themselves.
    QLineEdit* editor = qobject_cast<UpDownBox*>(widget)
                            ? qobject_cast<UpDownBox*>(widget)->Editor()
                            : qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // Characters that are not digits are dropped without using up room, and digits beyond the
    // limit are ignored. From a1b2c3d4 the digits are 1, 2, 3 and 4; with room for three, 123
    // stays. In the watering box the eleven digits after the Q are all kept.
    QTest::keyClicks(editor, c.typed);
    EXPECT_EQ(editor->text(), c.shown);
    EXPECT_EQ(state.Text(c.name), c.shown);
    EXPECT_TRUE(editor->alignment() & Qt::AlignHCenter);
  }
}

TEST_F(MainWindowTest, UpDownArrowsStayInTheirRanges) {
  struct Case {
    const char* name;
    int minimum, maximum;
    bool typing;
  };
  const Case cases[] = {{"时间_好友间隔", 1, 999, true},
                        {"时间_个人间隔", 1, 999, true},
                        {"时间_列表间隔", 1, 9999, true},
                        {"辅助_自动操作_小时", 0, 23, false},
                        {"辅助_自动操作_分钟", 0, 59, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* box = Find<UpDownBox>(c.name);
    EXPECT_EQ(box->minimum(), c.minimum);
    EXPECT_EQ(box->maximum(), c.maximum);
    EXPECT_EQ(box->Editor()->isReadOnly(), !c.typing);
    box->setValue(c.maximum);
    // A step past either end must stop there and not wrap round: 23 hours stays 23 and does not
    // become 0, and one step below 1 stays 1.
    box->stepUp();
    EXPECT_EQ(box->value(), c.maximum);
    box->setValue(c.minimum);
    box->stepDown();
    EXPECT_EQ(box->value(), c.minimum);
  }
  // The hour box ignores typing but follows its arrows, and the state hears each step.
  auto* hour = Find<UpDownBox>("辅助_自动操作_小时");
  hour->setValue(0);
  // The editor is read-only, so the key leaves 0 in place. Two steps up then give 2, which proves
  // that being read-only blocks typing but not the arrows.
  QTest::keyClicks(hour->Editor(), "7");
  EXPECT_EQ(hour->Editor()->text(), "0");
  hour->stepUp();
  hour->stepUp();
  EXPECT_EQ(hour->Editor()->text(), "2");
  EXPECT_EQ(state.Text("辅助_自动操作_小时"), "2");
}

TEST_F(MainWindowTest, EveryKeystrokeOfAnIntervalIsReported) {
  std::vector<std::string> texts;
  window->Binder().On("时间_个人间隔", ControlEvent::TextChanged, [&](const ControlInput& input) {
    texts.push_back(state.Text(input.control));
  });
  auto* box = Find<UpDownBox>("时间_个人间隔");
  box->Editor()->clear();
  // Emptying the box can be reported as a change as well, so the record is cleared before the keys
  // under test.
  texts.clear();
  QTest::keyClicks(box->Editor(), "15");
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "15"}));
}

TEST_F(MainWindowTest, CoreChangesFromAnotherThreadReachTheWidgets) {
  // These calls come from a thread that is not the GUI's, while the GUI thread sits in join below.
  // None of them may wait for the GUI thread, or the two would block each other.
  std::thread worker([&] {
    // A thousand and one writes to one label: the widget may skip values in between, but it must
    // end on the last one.
    for (int i = 0; i <= 1000; ++i) state.SetText("基础_个人金钱", std::to_string(i));
    state.SetChecked("好友_自动杀虫", false);
    state.SetEnabled("功能_停止工作", true);
    state.SetEnabled("功能_开始工作", false);
    state.SetVisible("基础_经验头衔", true);
    state.AppendRow("商店_植物商店", {"21", "红玫瑰", "1", "100"});
    // The tree is given as a flat list of text, number and parent. A parent of -1 makes a
    // top-level group; the next entry's 0 is the list index of this group, so the friend becomes
    // its child.
    state.AppendTreeItem("好友_好友列表", {"我的好友", 0, -1});
    state.AppendTreeItem("好友_好友列表", {"花匠(10001)", 10001, 0});
    state.AddComboItem("自身_播种设置", {"红玫瑰", 21});
    state.AddComboItem("自身_播种设置", {"白玫瑰", 23});
    state.SetIndex("自身_播种设置", 1);
    state.SetProgressMaximum(kOverallProgress, 4);
    state.SetProgressValue(kOverallProgress, 3);
    state.SetIndex(kMainTabs, 4);
    state.SetPart(kStatusBar, 9, "1200");
  });
  worker.join();
  auto* money = Find<QLabel>("基础_个人金钱");
  // Nothing has been drawn up to here, because the event loop did not run during join. Waiting for
  // the final figure starts the drawing, and the Settle below finishes the other widgets.
  ASSERT_TRUE(WaitFor([&] { return money->text() == "1000"; }));
  Settle();
  EXPECT_FALSE(Find<QCheckBox>("好友_自动杀虫")->isChecked());
  EXPECT_TRUE(Find<QPushButton>("功能_停止工作")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("功能_开始工作")->isEnabled());
  EXPECT_FALSE(Find<QLabel>("基础_经验头衔")->isHidden());
  auto* shop = Find<QTreeWidget>("商店_植物商店");
  ASSERT_EQ(shop->topLevelItemCount(), 1);
  EXPECT_EQ(shop->topLevelItem(0)->text(1), "红玫瑰");
  EXPECT_EQ(shop->topLevelItem(0)->text(5), "") << "cells past the row read empty";
  auto* friends = Find<QTreeWidget>("好友_好友列表");
  ASSERT_EQ(friends->topLevelItemCount(), 1);
  ASSERT_EQ(friends->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(friends->topLevelItem(0)->child(0)->text(0), "花匠(10001)");
  // The friend's number is kept in the item's data under this role, apart from the text, so it can
  // be read without parsing the row.
  EXPECT_EQ(friends->topLevelItem(0)->child(0)->data(0, Qt::UserRole + 1).toInt(), 10001);
  auto* sow = Find<QComboBox>("自身_播种设置");
  EXPECT_EQ(sow->count(), 2);
  EXPECT_EQ(sow->currentIndex(), 1);
  EXPECT_EQ(sow->itemData(1).toLongLong(), 23);
  auto* overall = Find<QProgressBar>(std::string(kOverallProgress));
  EXPECT_EQ(overall->maximum(), 4);
  EXPECT_EQ(overall->value(), 3);
  EXPECT_EQ(Find<QTabWidget>(std::string(kMainTabs))->currentIndex(), 4);
  EXPECT_EQ(Find<StatusBar>(std::string(kStatusBar))->PartText(9), "1200");
}

// A sweep moves its bars hundreds of times a second; the bar takes every value at once but
// is drawn only every few dozen milliseconds, and is always drawable again soon after the
// last step (a bar left with its drawing held would freeze on the screen).
TEST_F(MainWindowTest, AFastMovingProgressBarTakesEveryValueAndIsDrawnAgainAfterTheLast) {
  window->show();
  auto* bar = Find<QProgressBar>(std::string(kOverallProgress));
  state.SetProgressMaximum(kOverallProgress, 300);
  for (int value = 1; value <= 300; ++value) {
    state.SetProgressValue(kOverallProgress, value);
    // Runs the event loop after each step, so the bar has the chance to update 300 times. The
    // value must be right each time, even while drawing is held back.
    QApplication::processEvents();
    ASSERT_EQ(bar->value(), value);
    // Six short pauses spread over the run let the time for holding the drawing pass in the middle
    // of it, so both holding and releasing occur.
    if (value % 50 == 0) QTest::qWait(20);
  }
  // Held drawing shows up as updates being disabled on the bar. They must come back by themselves,
  // with no further step to trigger it.
  EXPECT_TRUE(testing::WaitFor([&] { return bar->updatesEnabled(); }, 1000));
  EXPECT_EQ(bar->value(), 300);
  state.SetProgressValue(kOverallProgress, 7);  // a later single step is drawn at once
  Settle();
  EXPECT_EQ(bar->value(), 7);
}

TEST_F(MainWindowTest, UserInputIsWrittenToTheStateThenReportedByName) {
  window->show();
  Settle();
  std::vector<std::string> heard;
  // Hears the events of all controls, in order, next to the handler bound to one button below.
  // Comparing the whole list at the end also shows up an event reported twice or one that should
  // not be there.
  window->Binder().OnAny([&](const ControlInput& input) {
    heard.push_back(input.control + " " + std::to_string(static_cast<int>(input.event)));
  });
  int starts = 0;
  window->Binder().On("功能_开始工作", ControlEvent::Clicked,
                      [&](const ControlInput&) { ++starts; });

  QTest::mouseClick(Find<QPushButton>("功能_开始工作"), Qt::LeftButton);
  EXPECT_EQ(starts, 1);

  Find<QCheckBox>("自身_自动开地")->click();
  EXPECT_TRUE(state.Checked("自身_自动开地"));

  // A page change made through the state is not user input and must not be reported. This one and
  // the later return to page 0 are missing from the expected list.
  state.SetIndex(kMainTabs, 4);
  Settle();
  auto* water = Find<QComboBox>("自身_种水设置");
  water->setFocus();
  // Three separate key presses move the choice from item 0 to item 3, and each is reported, which
  // gives three equal entries in the list.
  QTest::keyClick(water, Qt::Key_Down);
  QTest::keyClick(water, Qt::Key_Down);
  QTest::keyClick(water, Qt::Key_Down);
  EXPECT_EQ(state.Index("自身_种水设置"), 3);
  EXPECT_EQ(water->currentData().toLongLong(), 709);

  state.SetIndex(kMainTabs, 0);
  state.AppendRow("基础_我的农场", {"0", "红玫瑰"});
  state.AppendRow("基础_我的农场", {"1", "黄玫瑰"});
  state.AppendTreeItem("基础_好友数据", {"分组", 0, -1, true});
  state.AppendTreeItem("基础_好友数据", {"花匠(10001)", 10001, 0});
  Settle();
  auto* garden = Find<QTreeWidget>("基础_我的农场");
  // visualItemRect gives coordinates of the viewport, so the click has to go to the viewport and
  // not to the list widget around it.
  QTest::mouseClick(garden->viewport(), Qt::LeftButton, {},
                    garden->visualItemRect(garden->topLevelItem(1)).center());
  EXPECT_EQ(state.Index("基础_我的农场"), 1);
  auto* tree = Find<QTreeWidget>("基础_好友数据");
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    tree->visualItemRect(tree->topLevelItem(0)->child(0)).center());
  // The index counts through the flat list, not within the group: the group is 0 and the friend
  // below it is 1. The group was added as expanded, or its child would have no place to click.
  EXPECT_EQ(state.Index("基础_好友数据"), 1);

  // Changing the page on the widget counts as the user's doing: it is written to the state and
  // reported once, unlike a change that comes from the state.
  Find<QTabWidget>(std::string(kMainTabs))->setCurrentIndex(2);
  EXPECT_EQ(state.Index(kMainTabs), 2);

  auto* avatar = Find<PictureBox>("基础_个人头像");
  QTest::mouseDClick(avatar, Qt::LeftButton);

  const auto clicked = std::to_string(static_cast<int>(ControlEvent::Clicked));
  const auto chosen = std::to_string(static_cast<int>(ControlEvent::ItemChosen));
  const auto twice = std::to_string(static_cast<int>(ControlEvent::DoubleClicked));
  const std::vector<std::string> expected = {
      "功能_开始工作 " + clicked, "自身_自动开地 " + clicked, "自身_种水设置 " + chosen,
      "自身_种水设置 " + chosen,  "自身_种水设置 " + chosen,  "基础_我的农场 " + chosen,
      "基础_好友数据 " + chosen,  "选择夹1 " + chosen,        "基础_个人头像 " + twice};
  EXPECT_EQ(heard, expected);
}

TEST_F(MainWindowTest, SelectionAndScrollSurviveRedraws) {
  window->show();
  Settle();
  for (int i = 0; i < 200; ++i) state.AppendRow("基础_我的农场", {std::to_string(i), "红玫瑰"});
  Settle();
  auto* list = Find<QTreeWidget>("基础_我的农场");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->topLevelItem(3)).center());
  ASSERT_EQ(state.Index("基础_我的农场"), 3);
  list->verticalScrollBar()->setValue(120);
  // Read back and not assumed to be 120, since a scroll bar cuts a value that lies beyond its
  // range.
  const int scrolled = list->verticalScrollBar()->value();

  state.SetCell("基础_我的农场", 150, 1, "黄玫瑰");
  state.AppendRow("基础_我的农场", {"200", "白玫瑰"});
  // Of 201 rows 200 remain. The row reading 3 moves from index 3 to 2 and stays selected, and the
  // cell changed in row 150 is found in row 149. The selection follows the content, not the index.
  state.DeleteRow("基础_我的农场", 0);  // the selected row moves up with its content
  Settle();
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
  ASSERT_EQ(list->selectedItems().size(), 1);
  EXPECT_EQ(list->selectedItems()[0]->text(0), "3");
  EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems()[0]), 2);
  EXPECT_EQ(list->topLevelItem(149)->text(1), "黄玫瑰");
  EXPECT_EQ(list->topLevelItemCount(), 200);

  state.ClearRows("基础_我的农场");
  Settle();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // A selection must not outlive the rows it pointed to.
  EXPECT_TRUE(list->selectedItems().isEmpty());
}

// A countdown rewrites one cell of every row each second; rows that lose cells show them
// empty, and what the view paints is the new text (a grab paints the visible rows afresh).
TEST_F(MainWindowTest, EveryChangedCellOfALongListIsRedrawn) {
  window->show();
  Settle();
  std::vector<TableRow> rows;
  for (int i = 0; i < 1500; ++i) rows.push_back({"友" + std::to_string(i), "牵牛花", std::to_string(i)});
  state.SetRows("好友_成熟计算", rows, false);
  Settle();
  auto* list = Find<QTreeWidget>("好友_成熟计算");
  ASSERT_EQ(list->topLevelItemCount(), 1500);

  // Lowers the last cell of each row by one: row 0 goes from 0 to -1, row 8 from 8 to 7 and row
  // 1499 to 1498. All 1500 rows change in one call, so an update that stopped at the visible rows
  // would be found out at the end of the list.
  for (auto& row : rows) row[2] = std::to_string(std::stoi(row[2]) - 1);
  rows[7] = {"友7", "牵牛花"};  // its last cell gone
  rows[8][1].clear();           // an emptied cell
  state.SetRows("好友_成熟计算", rows, false);
  Settle();
  EXPECT_EQ(list->topLevelItem(0)->text(2), "-1");
  EXPECT_EQ(list->topLevelItem(1499)->text(2), "1498");
  // The shorter row must wipe the 7 that stood here before; updating just the cells it still has
  // would leave the old text.
  EXPECT_EQ(list->topLevelItem(7)->text(2), "");
  EXPECT_EQ(list->topLevelItem(8)->text(1), "");
  EXPECT_EQ(list->topLevelItem(8)->text(2), "7");
  EXPECT_EQ(list->topLevelItem(9)->text(0), "友9");

  // Emptied and filled again.
  state.ClearRows("好友_成熟计算");
  Settle();
  EXPECT_EQ(list->topLevelItemCount(), 0);
  // After the list was emptied, a row equal in place to an old one must be built anew; nothing
  // remembered from the earlier rows may stop it from being drawn.
  state.SetRows("好友_成熟计算", {{"友1", "红玫瑰", "30"}}, false);
  Settle();
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "红玫瑰");
}

// New rows widen a column to their widest text; a few CJK characters are wider than more
// Latin ones, and the column fits them.
TEST_F(MainWindowTest, NewRowsWidenColumnsToTheirWidestText) {
  window->show();
  Settle();
  auto* list = Find<QTreeWidget>("好友_成熟计算");
  const QString latin = "abcdefghij";
  const QString wide = "红玫瑰红玫瑰黄玫瑰";
  // The test rests on this: the Latin text has ten characters and the Chinese one nine, yet the
  // nine are wider. Choosing the longest text by its count of characters would make the column too
  // narrow.
  ASSERT_GT(list->fontMetrics().horizontalAdvance(wide), list->fontMetrics().horizontalAdvance(latin));
  state.SetRows("好友_成熟计算", {{latin.toStdString()}, {wide.toStdString()}, {"1"}}, false);
  Settle();
  EXPECT_GE(list->columnWidth(0), list->fontMetrics().horizontalAdvance(wide));
}

// A list re-sorted from the core keeps its selected row in view: the core asks for the
// scroll, and each request is carried out once (the user may scroll away afterwards).
TEST_F(MainWindowTest, AScrollRequestBringsTheRowIntoViewOnce) {
  window->show();
  Settle();
  std::vector<TableRow> rows;
  for (int i = 0; i < 200; ++i) rows.push_back({std::to_string(i), "红玫瑰"});
  state.SetRows("好友_成熟计算", rows, false);
  Settle();
  auto* list = Find<QTreeWidget>("好友_成熟计算");
  const auto inView = [list](int row) {
    // Touching the viewport is enough, so a row cut at the edge counts as in view.
    return list->viewport()->rect().intersects(list->visualItemRect(list->topLevelItem(row)));
  };
  // Row 180 must start out of view, or the scroll request below would prove nothing.
  ASSERT_FALSE(inView(180));

  state.SetIndex("好友_成熟计算", 180);
  state.ScrollToRow("好友_成熟计算", 180);
  Settle();
  EXPECT_TRUE(inView(180));
  EXPECT_EQ(list->indexOfTopLevelItem(list->selectedItems().value(0)), 180);

  // Scrolled back by the user: a redraw without a new request leaves the view where it is.
  list->verticalScrollBar()->setValue(0);
  // Changing a cell makes the list draw again. If the old request were still kept, this redraw
  // would pull the view back to row 180.
  state.SetCell("好友_成熟计算", 5, 1, "黄玫瑰");
  Settle();
  EXPECT_FALSE(inView(180));
  EXPECT_EQ(list->verticalScrollBar()->value(), 0);
}

TEST_F(MainWindowTest, LogBoxFollowsTheLogFromAnyThreadAndScrollsToTheNewestLine) {
  window->show();
  log.LogActivity("正在初始化: 植物信息");
  {
    // The jthreads join when the vector goes out of scope at the end of this block, so the log is
    // complete, with 1 + 3 * 50 = 151 lines, before its text is read below.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 3; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < 50; ++i) log.LogActivity("线程" + std::to_string(t));
      });
  }
  auto* box = Find<QPlainTextEdit>(std::string(kLogBox));
  QString expected = Q(log.Text());
  // The log ends its lines with a carriage return and a line feed, while the text widget gives
  // back plain line feeds. The order of the threads' lines is not fixed, so the log's own text
  // serves as the expectation.
  expected.replace("\r\n", "\n");
  ASSERT_TRUE(WaitFor([&] { return box->toPlainText() == expected; }));
  EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
  // Without this, a box too tall to scroll would pass the check above with 0 equal to 0.
  EXPECT_GT(box->verticalScrollBar()->maximum(), 0);
}

TEST_F(MainWindowTest, ClearLogLeavesTheNoticeWithoutTimestampAndTheNextLineFollows) {
  window->show();
  log.LogActivity("偷取 花匠 的 黄玫瑰 3 朵");
  Settle();
  QTest::mouseClick(Find<QPushButton>(std::string(kClearLogButton)), Qt::LeftButton);
  // Written straight after the click, before the event loop runs again: the new line must be kept
  // and must come after the notice, not be lost in the clearing.
  log.LogActivity("正在初始化: 好友列表");
  Settle();
  const QString notice = QString("提示: 日志清理完毕\n");
  EXPECT_EQ(Find<QPlainTextEdit>(std::string(kLogBox))->toPlainText(),
            notice + "[2009-9-5 8:3:7]-正在初始化: 好友列表\n");
  // Clearing must not leave the window locked or the busy strip showing.
  EXPECT_TRUE(window->isEnabled());
  EXPECT_TRUE(Find<QFrame>(std::string(kBusyPanel))->isHidden());
}

// The busy strip sits in the tab row right of the tabs: it covers no control, so a page can
// be changed and used while it shows; at twice the width it keeps to the right end.
TEST_F(MainWindowTest, TheBusyStripCoversNoControlAndLeavesThePagesUsable) {
  window->show();
  state.SetVisible(kBusyPanel, true);
  Settle();
  auto* panel = Find<QFrame>(std::string(kBusyPanel));
  auto* tabs = Find<QTabWidget>(std::string(kMainTabs));
  EXPECT_TRUE(panel->isVisible());
  for (const QSize size : {QSize(694, 475), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    window->resize(size);
    Settle();
    // QRect counts its right edge as left + width - 1, so a strip that touches the right side of a
    // 694 pixel window ends at 693.
    EXPECT_EQ(panel->geometry().right(), window->width() - 1);
    // The tab bar's rectangle is relative to the tab control; adding the control's position gives
    // window coordinates, in which the strip is measured too.
    const QRect tabRow = tabs->tabBar()->geometry().translated(tabs->pos());
    EXPECT_FALSE(panel->geometry().intersects(tabRow))
        << "the tabs stay clickable; their row ends at " << tabRow.right();
    for (QWidget* control : window->findChildren<QWidget*>()) {
      // Leaves out Qt's inner helper widgets, which have no kind, then the strip and its own
      // children, the tab control whose row holds the strip, hidden controls and the pages. What
      // remains are the visible controls the user works with.
      if (!KindOf(control) || control == panel || control == tabs || panel->isAncestorOf(control) ||
          !control->isVisible() || KindOf(control) == ControlKind::TabPage)
        continue;
      // Controls lie at different depths, so each rectangle is carried over to window coordinates
      // before it is compared with the strip's.
      const QRect rect(control->mapTo(window.get(), QPoint(0, 0)), control->size());
      EXPECT_FALSE(panel->geometry().intersects(rect)) << control->objectName().toStdString();
    }
  }
  tabs->setCurrentIndex(3);
  EXPECT_EQ(tabs->currentIndex(), 3);
  EXPECT_TRUE(Find<QPushButton>("仓库_出售全部")->isEnabled());
}

TEST_F(MainWindowTest, AnsweringNoToTheExitQuestionKeepsTheProgramRunning) {
  window->show();
  window->ShowTrayIcon();
  // The answer is queued before close, because the question is asked and answered within that
  // call. close returns false when the window refuses to close.
  dialogs.QueueYesNo(false);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(shell.opened.empty());
  // isVisible of the tray icon tells whether it is meant to be shown, so it can be checked on a
  // platform without a tray.
  EXPECT_TRUE(window->TrayIcon()->isVisible());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].title, "退出提示");
  EXPECT_EQ(dialogs.Shown()[0].text, "提示: 您确定要退出本软件吗? &_& ");
}

TEST_F(MainWindowTest, AnsweringYesRemovesTheTrayAndEndsOpeningNothing) {
  window->show();
  window->ShowTrayIcon();
  dialogs.QueueYesNo(true);
  EXPECT_TRUE(window->close());
  // Exactly once: a closing that ended the program twice would show up here as 2.
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(shell.opened.empty());
  EXPECT_FALSE(window->TrayIcon()->isVisible());
}

TEST_F(MainWindowTest, TrayIconTooltipNamesTheProductAndItsMaker) {
  window->ShowTrayIcon();
  EXPECT_EQ(window->TrayIcon()->toolTip(), "Floravin\n" + Q(std::string(product::kCredit)));
  // The icon has to be set as well, since a tray entry without one has nothing to show.
  EXPECT_FALSE(window->TrayIcon()->icon().isNull());
}

TEST_F(MainWindowTest, WithoutATrayHidingOnlyMinimises) {
  // The offscreen platform has no tray, like a plain X server.
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  window->show();
  window->ShowTrayIcon();
  QTest::mouseClick(Find<QPushButton>(std::string(kHideButton)), Qt::LeftButton);
  // With no tray icon to click, a hidden window could not be brought back, so it is minimised. Qt
  // still calls a minimised window visible, which tells it apart from a hidden one.
  EXPECT_TRUE(window->isMinimized());
  EXPECT_TRUE(window->isVisible()) << "still reachable from the task bar";
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_NE(dialogs.Shown()[0].text.find("任务栏"), std::string::npos);
}

TEST_F(MainWindowTest, TrayClicksHideAndBringBackTheWindowCentred) {
  window->show();
  Settle();
  window->TrayClicked(TrayClick::Right);
  EXPECT_FALSE(window->isVisible());
  // A double click leaves the hidden window hidden; the single left click below is what brings it
  // back.
  window->TrayClicked(TrayClick::Double);
  EXPECT_FALSE(window->isVisible());
  window->TrayClicked(TrayClick::Left);
  Settle();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  const QPoint centre = window->screen()->availableGeometry().center();
  // Whole-number centres can be one pixel off in each direction, so the two distances together may
  // reach 2. The frame is measured, title bar included, not just the inner area.
  EXPECT_LE((window->frameGeometry().center() - centre).manhattanLength(), 2);
}

TEST_F(MainWindowTest, PictureBoxesShowImageBytesAndStayEmptyForOthers) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  // Makes a real PNG in memory, so the picture takes the same path as downloaded bytes and the
  // test needs no image file.
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  auto* avatar = Find<PictureBox>("基础_个人头像");
  state.SetPicture("基础_个人头像", png.toStdString());
  Settle();
  EXPECT_TRUE(avatar->HasImage());
  // Bytes that are no image must also remove the picture shown before; keeping the old one would
  // present it as the answer to the new data.
  state.SetPicture("基础_个人头像", "<html>not found</html>");
  Settle();
  EXPECT_FALSE(avatar->HasImage());
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

TEST_F(MainWindowTest, FriendTreesShowExpandedGroupsAndKeepWhatTheUserFolds) {
  // Entries 0 and 1 are groups, and the later ones name their group by its list index: two friends
  // belong to group 0 and one to group 1. The last field says whether the entry starts unfolded.
  state.SetTreeItems("好友_好友列表", {{"我的好友 (2 人)", 1, -1, true},
                                       {"同 学", 2, -1, false},
                                       {"阿花(20002) 金钱:300 蓝钻:1", 20002, 0, false},
                                       {"大号(4123456789) 金钱:0 蓝钻:0", 4123456789, 0, false},
                                       {"小明(30003) 金钱:50 蓝钻:0", 30003, 1, false}});
  window->show();
  Settle();
  auto* tree = Find<QTreeWidget>("好友_好友列表");
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  QTreeWidgetItem* mine = tree->topLevelItem(0);
  QTreeWidgetItem* classmates = tree->topLevelItem(1);
  EXPECT_TRUE(mine->isExpanded());
  EXPECT_FALSE(classmates->isExpanded());
  ASSERT_EQ(mine->childCount(), 2);
  // This number is above 2147483647, the largest a signed 32-bit integer holds, so it must be
  // stored and read as a 64-bit value.
  EXPECT_EQ(mine->child(1)->data(0, Qt::UserRole + 1).toLongLong(), 4123456789);

  // The user's folding goes into the state and is not undone by the next redraw.
  tree->collapseItem(mine);
  tree->expandItem(classmates);
  // Read without a Settle in between: folding is written to the state directly from the widget's
  // signal.
  EXPECT_FALSE(state.TreeItems("好友_好友列表")[0].expanded);
  EXPECT_TRUE(state.TreeItems("好友_好友列表")[1].expanded);
  // Moves the selection just to cause a redraw. Entry 4 lies in the second group, which the user
  // has unfolded by now.
  state.SetIndex("好友_好友列表", 4);
  Settle();
  // The group is fetched again from the tree and not through the old pointer, because a redraw may
  // have replaced the items.
  EXPECT_FALSE(tree->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());

  // A new list from the core is drawn as the core says.
  state.SetTreeItems("好友_好友列表", {{"我的好友 (1 人)", 1, -1, true},
                                       {"阿花(20002) 金钱:300 蓝钻:1", 20002, 0, false}});
  Settle();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  // The user had folded the group at this place. The new list says unfolded, and that wins, so
  // folding lasts for redraws but not for a replaced list.
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// A right click on a friend in either tree opens its menu and does nothing else: the
// selection stays where it was and no selection is reported to the handlers (which would
// load and steal from the friend's garden). A left click still selects.
TEST_F(MainWindowTest, ARightClickOnAFriendOpensTheMenuAndSelectsNothing) {
  const std::vector<TreeItem> items = {{"我的好友 (2 人)", 1, -1, true},
                                       {"阿花(20002) 金钱:300 蓝钻:1", 20002, 0, false},
                                       {"小明(30003) 金钱:50 蓝钻:0", 30003, 0, false}};
  for (const std::string tree : {"基础_好友数据", "好友_好友列表"}) {
    state.SetTreeItems(tree, items);
    // Selects the first friend beforehand, so there is a selection the right click could wrongly
    // move.
    state.SetIndex(tree, 1);
  }
  std::vector<std::string> reported;
  window->Binder().OnAny([&](const ControlInput& input) {
    if (input.event == ControlEvent::ItemChosen) reported.push_back(input.control);
  });
  window->show();
  auto* tabs = Find<QTabWidget>(std::string(kMainTabs));
  for (const std::string tree : {"基础_好友数据", "好友_好友列表"}) {
    SCOPED_TRACE(tree);
    tabs->setCurrentIndex(tree == "基础_好友数据" ? 0 : 1);
    Settle();
    // Bringing the page forward may itself be reported as a choice on the tab control, so the
    // record starts afresh just before the right click.
    reported.clear();
    auto* view = Find<QTreeWidget>(tree);
    // The second friend, entry 2 of the flat list, while entry 1 is selected; a click on the
    // selected row would not show whether the selection moves.
    QTreeWidgetItem* other = view->topLevelItem(0)->child(1);
    ASSERT_NE(other, nullptr);
    const QPoint at = view->visualItemRect(other).center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::RightButton, {}, at);
    // The menu request the platform sends after the press.
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    // QTest sends the mouse events alone, so the menu request is built by hand and delivered to
    // the viewport, where a real one would arrive.
    QApplication::sendEvent(view->viewport(), &request);
    Settle();
    QMenu* menu = window->Binder().OpenMenu();
    ASSERT_NE(menu, nullptr) << "the right click opens the menu";
    EXPECT_TRUE(menu->isVisible());
    menu->close();
    EXPECT_EQ(state.Index(tree), 1);
    EXPECT_EQ(view->selectedItems(), QList<QTreeWidgetItem*>{view->topLevelItem(0)->child(0)});
    EXPECT_EQ(tabs->currentIndex(), tree == "基础_好友数据" ? 0 : 1);
    EXPECT_TRUE(reported.empty());

    Settle();
    view->setCurrentItem(other);  // as a left click does
    // Guards against a filter that is too strict: after the menu has closed, choosing the same row
    // in the usual way must be stored and reported once.
    EXPECT_EQ(state.Index(tree), 2) << "any other way of choosing still selects";
    EXPECT_EQ(reported, std::vector<std::string>{tree});
  }
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// The window a player can widen: it opens at the laid-out size, and when grown the lists,
// trees and the log take the room while the buttons, status bar and figures keep their
// distance to the edges they follow.
TEST_F(MainWindowTest, AGrownWindowGivesTheRoomToItsListsAndKeepsTheRestAnchored) {
  window->show();
  Settle();
  EXPECT_EQ(window->size(), QSize(694, 475));
  // The window cannot be made smaller than the size it opens with, so the layout only ever has to
  // grow.
  EXPECT_EQ(window->minimumSize(), QSize(694, 475));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  window->resize(1600, 1000);
  for (int page = 0; page < 6; ++page) {
    // Brings each of the six pages to the front at the new size, since a page behind the others
    // may still have its old one.
    state.SetIndex(kMainTabs, page);
    Settle();
  }
  QWidget* tabs = window->Control(kMainTabs);
  struct Case {
    const char* name;
    QRect expected;  // in the window (tab page controls: in the tab control)
  };
  // 906 more pixels of width and 525 of height: the tab control takes 70 % of the height
  // (368), the log the rest.
  const Case cases[] = {
      {"选择夹1", {0, 61, 1600, 668}},         {"显示_日志信息", {0, 730, 1426, 249}},
      {"显示_状态信息", {0, 980, 1600, 20}},   {"功能_开始工作", {1430, 730, 80, 24}},
      {"功能_隐藏软件", {1518, 792, 80, 24}},  {"基础_我的农场", {2, 21, 1082, 600}},
      {"基础_好友数据", {1085, 21, 512, 645}}, {"好友_成熟计算", {2, 21, 1595, 645}},
      {"商店_植物商店", {2, 21, 825, 618}},    {"仓库_我的仓库", {829, 21, 454, 618}},
      {"仓库_我的包裹", {1285, 21, 309, 618}}, {"商店_购买植物", {761, 641, 66, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget* widget = window->Control(c.name);
    ASSERT_NE(widget, nullptr);
    // The start button shows how a control is moved: from (524, 362) it goes right by 906 to 1430
    // and down by the tab control's 368 to 730, and keeps its size of 80 by 24. The plant shop's
    // list grows instead, by half the added width from 372 to 825 and by 368 in height from 250 to
    // 618.
    EXPECT_EQ(LayoutRect(widget, tabs), c.expected);
  }
  // Going back to the first size must give the first rectangles exactly. Places worked out step by
  // step from the previous size would gather rounding errors, and such an error shows here.
  window->resize(694, 475);
  Settle();
  EXPECT_EQ(LayoutRect(window->Control("商店_植物商店"), tabs), QRect(2, 21, 372, 250));
  EXPECT_EQ(window->Control("功能_开始工作")->geometry(), QRect(524, 362, 80, 24));
}

// Where the user left the window and how wide they made a column is in the settings file and
// comes back with the next window; a column the user sized keeps its width when rows come.
TEST_F(MainWindowTest, AResizedWindowKeepsItsGeometryAndColumnsAcrossARestart) {
  testing::TempFolder folder;
  {
    SettingsFile settings(folder.Path());
    // Called before show, so a stored size would be in force when the window first appears. Here
    // the folder is new and nothing is stored yet.
    window->KeepLayoutIn(settings);
    window->show();
    Settle();
    window->setGeometry(120, 90, 1000, 640);
    Find<QTreeWidget>("商店_植物商店")->setColumnWidth(5, 77);
    Settle();
    window->SaveLayout();
    // Flush puts the values on disk, where the second settings object can find them. The window
    // goes before the settings object it was given, which ends with this block.
    ASSERT_TRUE(settings.Flush());
    window.reset();
  }
  SettingsFile settings(folder.Path());
  // Left, top, width and height of the window, in that order. A new object on the same folder
  // reads them, so the values really came from the file.
  EXPECT_EQ(settings.Find("窗口布局", "主窗口"), "120,90,1000,640");
  window = std::make_unique<MainWindow>(state, log, dialogs, shell);
  window->KeepLayoutIn(settings);
  window->show();
  Settle();
  // Just the size is compared here; the position is covered by the stored text above.
  EXPECT_EQ(window->geometry().size(), QSize(1000, 640));
  auto* shop = Find<QTreeWidget>("商店_植物商店");
  EXPECT_EQ(shop->columnWidth(5), 77);
  // The sixth cell, column 5, is far wider than 77 pixels. In a column the user had not sized,
  // such a text would widen it.
  state.SetRows("商店_植物商店",
                {{"216", "牵牛花", "1", "36", "600", "二十五点经验二十五点经验二十五点经验", "20",
                  "12", "0"}},
                false);
  Settle();
  EXPECT_EQ(shop->columnWidth(5), 77) << "the user's width stands";
}

// Every column of every list starts as wide as its header text and widens to its texts, up
// to a limit; a friend row cut at the tree's edge shows its whole text as a tooltip.
TEST_F(MainWindowTest, ColumnsFitTheirTextsUpToALimitAndFriendRowsHaveTheirTextAsTooltip) {
  window->show();
  state.SetIndex(kMainTabs, 3);
  state.SetRows("商店_植物商店",
                {{"216", "牵牛花", "1", "36", "600", "25", "20", "12", "0"},
                 {"9", std::string(60, 'W'), "1", "1", "1", "1", "1", "1", "1"}},
                false);
  Settle();
  auto* shop = Find<QTreeWidget>("商店_植物商店");
  const QFontMetrics metrics = shop->fontMetrics();
  // The last column is left out, because a tree view's header by default stretches it over the
  // spare room, whatever its text.
  for (int column = 0; column + 1 < shop->columnCount(); ++column) {
    SCOPED_TRACE(column);
    EXPECT_GE(shop->columnWidth(column),
              metrics.horizontalAdvance(shop->headerItem()->text(column)));
    EXPECT_LE(shop->columnWidth(column), 240);
  }
  // Sixty wide letters need far more than 240 pixels, so the column ends exactly at the limit.
  // With the lower bound above, widths run from the header's text to 240.
  EXPECT_EQ(shop->columnWidth(1), 240) << "a very long name is cut at the limit";
  const std::string row = "一个名字很长很长很长的好友(4123456789) 金钱:123456789 蓝钻:7";
  state.SetTreeItems("好友_好友列表", {{"我的好友 (1 人)", 1, -1, true}, {row, 4123456789, 0}});
  Settle();
  auto* tree = Find<QTreeWidget>("好友_好友列表");
  // The tooltip carries the row's text unshortened, so it stays readable however narrow the tree
  // is.
  EXPECT_EQ(tree->topLevelItem(0)->child(0)->toolTip(0), QString::fromStdString(row));
}

}  // namespace
}  // namespace floravin
