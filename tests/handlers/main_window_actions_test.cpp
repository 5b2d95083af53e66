/*
 * Checks the actions behind the main window's buttons and tray icon: clearing the log, confirming
 * the exit, hiding the window and answering tray clicks. The actions get their surroundings as
 * arguments, so a scripted dialog supplies the answers and keeps what was shown, while subscribers
 * and small callbacks append each effect to a list of steps. Comparing that list with the expected
 * one checks the order of the effects as well as their presence. The notices are compared as exact
 * text, line ends included.
 */
#include "handlers/main_window_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/product_info.h"
#include "handlers/main_window_startup.h"
#include "support/scripted_dialogs.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

TEST(ClearLog, LeavesOnlyTheNoticeAndTheNextLineFollowsIt) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  WindowState state;
  FillInitialState(MainWindowLayout(), state);
  // Gives the clearing something to remove; otherwise the comparison below would also hold for a
  // log that was merely appended to.
  log.LogActivity("偷取 花匠 的 黄玫瑰 3 朵");

  ClearLog(state, log);
  EXPECT_EQ(log.Text(), ClearLogNotice(product::FeedbackAddress()));

  // The notice carries no timestamp but ends in a line end, so this entry starts on its own line.
  // Its time is written without leading zeros: 8:03:07 appears as 8:3:7.
  log.LogActivity("正在初始化: 好友列表");
  EXPECT_EQ(log.Text(), ClearLogNotice(product::FeedbackAddress()) +
                            "[2009-9-5 8:3:7]-正在初始化: 好友列表\r\n");
}

// The notices name the feedback address only when the build gives one.
TEST(FeedbackAddress, NoticesNameItOnlyWhenThereIsOne) {
  // The other expectations pass the address in as an argument, so they hold whatever the build
  // names; this one alone depends on the build.
  EXPECT_EQ(product::FeedbackAddress(), "") << "the default build names none";
  EXPECT_EQ(ClearLogNotice(""), "提示: 日志清理完毕\r\n");
  EXPECT_EQ(StartupFeedbackMessage(""), "");
  EXPECT_EQ(ClearLogNotice("https://example.org/bugs"),
            "提示: 日志清理完毕,如果软件出现任何问题,请您登陆以下地址反馈: \r\n"
            "https://example.org/bugs\r\n");
  EXPECT_EQ(StartupFeedbackMessage("https://example.org/bugs"),
            "如果软件出现任何问题,请您登陆以下地址反馈: \r\nhttps://example.org/bugs");
}

TEST(ClearLog, WorksBehindTheBusyPanelWithTheWindowDisabled) {
  ActivityLog log;
  WindowState state;
  FillInitialState(MainWindowLayout(), state);
  std::vector<std::string> steps;
  // The subscriber gets only the name of the changed control and reads the new value from the
  // state, so each step tells what the state held when the notification came.
  state.Subscribe([&](const std::string& name) {
    if (name == kBusyPanel) steps.push_back(state.Visible(name) ? "panel shown" : "panel hidden");
    if (name == WindowState::kWindow)
      steps.push_back(state.Enabled(name) ? "window enabled" : "window disabled");
  });
  // Every change of the log adds a step, whatever its kind, so the expected list also proves that
  // clearing notifies once.
  log.Subscribe([&](const ActivityLog::Change&) { steps.push_back("log replaced"); });

  ClearLog(state, log);
  // The steps nest: the panel appears before the window is disabled and goes after it is enabled
  // again, with the log replaced in between.
  EXPECT_EQ(steps, (std::vector<std::string>{"panel shown", "window disabled", "log replaced",
                                             "window enabled", "panel hidden"}));
}

TEST(ConfirmExit, NoLeavesEverythingRunning) {
  ScriptedDialogs dialogs;
  // The answer is queued before the call, as ConfirmExit asks during it and returns what was
  // answered.
  dialogs.QueueYesNo(false);
  std::vector<std::string> steps;
  const ExitSteps exit{[&] { steps.push_back("tray removed"); }, [&] { steps.push_back("ended"); }};

  EXPECT_FALSE(ConfirmExit(dialogs, exit));
  // Answering no must leave both callbacks uncalled; removing the tray icon alone would already
  // change the running program.
  EXPECT_TRUE(steps.empty());
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].kind, ScriptedDialogs::Kind::YesNo);
  EXPECT_EQ(dialogs.Shown()[0].title, "退出提示");
  EXPECT_EQ(dialogs.Shown()[0].text, "提示: 您确定要退出本软件吗? &_& ");
}

TEST(ConfirmExit, YesRemovesTheTrayIconAndEndsOpeningNothing) {
  ScriptedDialogs dialogs;
  dialogs.QueueYesNo(true);
  std::vector<std::string> steps;
  const ExitSteps exit{[&] { steps.push_back("tray removed"); }, [&] { steps.push_back("ended"); }};

  EXPECT_TRUE(ConfirmExit(dialogs, exit));
  // The icon has to go before the program ends, since nothing after the end could be relied on to
  // remove it.
  EXPECT_EQ(steps, (std::vector<std::string>{"tray removed", "ended"}));
}

TEST(HideToTray, TellsTheUserWhereTheWindowGoes) {
  {
    ScriptedDialogs dialogs;
    // The returned mode tells the caller what to do with the window; the function itself gets only
    // the dialogs and whether a tray exists.
    EXPECT_EQ(HideToTray(dialogs, true), HideMode::MinimiseAndHide);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text,
              "提示: 软件即将隐藏到屏幕右下角,您可以随时点击托盘图标呼出软件!");
    EXPECT_EQ(dialogs.Shown()[0].title, "");
    EXPECT_EQ(dialogs.Shown()[0].icon, BoxIcon::None);
  }
  {
    // Without a tray a hidden window could never come back: it goes to the task bar.
    ScriptedDialogs dialogs;
    EXPECT_EQ(HideToTray(dialogs, false), HideMode::MinimiseOnly);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    // Only the mention of the task bar is pinned here, not the whole wording.
    EXPECT_NE(dialogs.Shown()[0].text.find("任务栏"), std::string::npos);
  }
}

TEST(TrayClickAction, LeftClickShowsRightClickHidesOthersNothing) {
  EXPECT_EQ(TrayClickAction(TrayClick::Left), TrayAction::ShowCentred);
  EXPECT_EQ(TrayClickAction(TrayClick::Right), TrayAction::MinimiseAndHide);
  // A double click is an action of its own kind and maps to nothing, so it does not show the
  // window by itself.
  EXPECT_EQ(TrayClickAction(TrayClick::Double), TrayAction::None);
  EXPECT_EQ(TrayClickAction(TrayClick::Middle), TrayAction::None);
}

TEST(TrayTooltip, ProductNameThenCreditOnTheNextLine) {
  EXPECT_EQ(TrayTooltip(), "Floravin\r\n" + std::string(product::kCredit));
}

}  // namespace
}  // namespace floravin
