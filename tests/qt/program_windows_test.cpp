#include "qt/window_program.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <QScreen>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QDir>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include <map>

#include "program/carried_files.h"
#include "base/product_info.h"
#include "gui_test_helpers.h"
#include "window/login_window_layout.h"
#include "server/in_process_server.h"
#include "settings/settings_file.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "window/main_window_layout.h"
#include "qt/control_widgets.h"
#include "handlers/main_window_startup.h"

namespace floravin {
namespace {

using testing::RecordingShell;
using testing::TempFolder;

QWidget* TopLevel(const std::string& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QString::fromStdString(name)) return widget;
  }
  return nullptr;
}

template <typename T>
T* Child(QWidget* window, std::string_view name) {
  return window ? window->findChild<T*>(QString::fromUtf8(name.data(), name.size())) : nullptr;
}

// Runs the program with windows while a timer plays the user: each poll hands the next
// stage of the script a chance to act; a stage returns true when it is done.
class WindowScript {
 public:
  using Stage = std::function<bool()>;
  explicit WindowScript(std::vector<Stage> stages) : stages_(std::move(stages)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (next_ < stages_.size() && stages_[next_]()) ++next_;
    });
    timer_.start(20);
  }
  bool Finished() const { return next_ == stages_.size(); }
  std::size_t Current() const { return next_; }

 private:
  std::vector<Stage> stages_;
  std::size_t next_ = 0;
  QTimer timer_;
};

// The login window once it is filled in with the demo account; null before.
QWidget* DemoLoginWindowReady() {
  QWidget* login = TopLevel(LoginWindowLayout().name);
  auto* code = Child<QLineEdit>(login, kLoginCode);
  if (!login || !login->isVisible() || !login->isEnabled() || !code ||
      code->text() != "ABCD") {
    return nullptr;
  }
  return login;
}

// The main window once its start-up is over (the window is enabled again after the last
// step); null before.
QWidget* MainWindowReady() {
  QWidget* main = TopLevel(MainWindowLayout().name);
  auto* log = Child<QPlainTextEdit>(main, kLogBox);
  if (!main || !main->isVisible() || !main->isEnabled() || !log ||
      !log->toPlainText().contains(QString::fromUtf8("正在初始化: 好友列表"))) {
    return nullptr;
  }
  return main;
}

// A script stage: presses the login button of the demo account once it can.
bool PressDemoLogin() {
  QWidget* login = DemoLoginWindowReady();
  if (!login) return false;
  Child<QPushButton>(login, kLoginButton)->click();
  return true;
}

// A script stage: answers the exit question with yes once it is showing.
bool AnswerExitQuestionYes() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return false;
  box->button(QMessageBox::Yes)->click();
  return true;
}

class ProgramWindowsTest : public ::testing::Test {
 protected:
  ~ProgramWindowsTest() override { qApp->setStyleSheet({}); }

  int Run(ProgramOptions options, int watchdogMs = 30000) {
    options.home = home_.Path().string();
    // Should the script get stuck, the program ends with a code of its own.
    QTimer::singleShot(watchdogMs, [] { QCoreApplication::exit(99); });
    return RunWithWindows(options, {.startServer = server::StartInProcessServer,
                                    .endProcess = nullptr,
                                    .shell = &shell_});
  }

  TempFolder home_;
  RecordingShell shell_;
};

TEST_F(ProgramWindowsTest, DemoSignsInOpensTheMainWindowAndEndsOnTheConfirmedExit) {
  const std::string loginName = LoginWindowLayout().name;
  bool loginBannerShown = false, mainBannerShown = false, loginHidden = false;
  WindowScript script({
      // The login window, filled in with the demo account: press the login button.
      [&] {
        QWidget* login = DemoLoginWindowReady();
        if (!login) return false;
        auto* banner = Child<QLabel>(login, kLoginBanner);
        loginBannerShown = banner && !banner->pixmap().isNull();
        Child<QPushButton>(login, kLoginButton)->click();
        return true;
      },
      // The main window once its start-up is over: ask to close it.
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        auto* banner = Child<QLabel>(main, kMainBanner);
        mainBannerShown = banner && !banner->pixmap().isNull();
        loginHidden = !TopLevel(loginName)->isVisible();
        // Outside this timer's handler: the question's own event loop must let it run.
        QTimer::singleShot(0, main, &QWidget::close);
        return true;
      },
      AnswerExitQuestionYes,
  });

  ProgramOptions options;
  options.demo = true;
  EXPECT_EQ(Run(options), 0);
  EXPECT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_TRUE(loginBannerShown);
  EXPECT_TRUE(mainBannerShown);
  EXPECT_TRUE(loginHidden);
  EXPECT_TRUE(shell_.opened.empty()) << "nothing is opened at exit";
  for (std::string_view name : {kSkinFileName, kLoginBannerFileName, kMainBannerFileName}) {
    EXPECT_TRUE(std::filesystem::exists(home_.Path() /
                                        std::filesystem::path(std::u8string(name.begin(), name.end()))))
        << name;
  }
}

// Saves the window as a PNG file when FLORAVIN_SCREENSHOT_DIR names a folder.
void SaveScreenshot(QWidget* window, const QString& name) {
  const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  window->grab().save(dir + "/" + name + ".png");
}

// The whole screen, pop-up menus included (a real display only; offscreen gives nothing).
void SaveScreenScreenshot(const QString& name) {
  const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR");
  if (dir.isEmpty() || !QGuiApplication::primaryScreen()) return;
  QDir().mkpath(dir);
  QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/" + name + ".png");
}

// The demonstration in the window: start-up lists the own garden (and tends it) and the
// friends; choosing a friend on the basic page lists that friend's garden on the friend page.
TEST_F(ProgramWindowsTest, DemoListsTheGardenAndTheFriendsAndOpensAChosenFriendsGarden) {
  int ownPlots = 0, groups = 0, friendPlots = 0;
  QString harvested, firstFriend, owner;
  qint64 firstNumber = 0;
  WindowScript script({
      PressDemoLogin,
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        // The lists follow the log by a moment: wait for the friends' tree to be shown.
        auto* tree = Child<QTreeWidget>(main, "基础_好友数据");
        QTreeWidgetItem* first = tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : nullptr;
        if (!first || Child<QWidget>(main, kBusyPanel)->isVisible()) return false;
        ownPlots = Child<QTreeWidget>(main, "基础_我的农场")->topLevelItemCount();
        groups = tree->topLevelItemCount();
        harvested = Child<StatusBar>(main, kStatusBar)->PartText(1);
        SaveScreenshot(main, "garden-basic-page");
        firstFriend = first->text(0).section('(', 0, 0);
        firstNumber = first->data(0, Qt::UserRole + 1).toLongLong();
        tree->setCurrentItem(first);
        return true;
      },
      [&] {
        QWidget* main = TopLevel(MainWindowLayout().name);
        auto* garden = Child<QTreeWidget>(main, "好友_好友农场");
        if (!main->isEnabled() || Child<QTabWidget>(main, kMainTabs)->currentIndex() != 1 ||
            garden->topLevelItemCount() == 0) {
          return false;
        }
        friendPlots = garden->topLevelItemCount();
        owner = Child<QLabel>(main, "好友_花园主人")->text();
        SaveScreenshot(main, "garden-friend-page");
        QTimer::singleShot(0, main, &QWidget::close);
        return true;
      },
      AnswerExitQuestionYes,
  });

  ProgramOptions options;
  options.demo = true;
  EXPECT_EQ(Run(options), 0);
  EXPECT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_EQ(ownPlots, 12);
  EXPECT_EQ(groups, 3);
  EXPECT_NE(harvested, "0") << "the showcase's ripe crops are harvested at start-up";
  EXPECT_FALSE(firstFriend.isEmpty());
  EXPECT_GT(friendPlots, 0);
  EXPECT_EQ(owner, firstFriend + QString(" (%1) 的花园").arg(firstNumber))
      << "the friend page names whose garden it shows";
}

// The work buttons in the real window take effect through the core, and the clock, a timer of
// the core, shows the run time on the settings page.
TEST_F(ProgramWindowsTest, TheWorkButtonsAndTheClockRunThroughTheCore) {
  const auto button = [](QWidget* main, std::string_view name) {
    return Child<QPushButton>(main, name);
  };
  std::string whileWorking, afterStop, runTime;
  WindowScript script({
      [&] {
        QWidget* login = TopLevel(LoginWindowLayout().name);
        auto* code = Child<QLineEdit>(login, kLoginCode);
        if (!login || !login->isVisible() || !login->isEnabled() || !code ||
            code->text() != "ABCD") {
          return false;
        }
        Child<QPushButton>(login, kLoginButton)->click();
        return true;
      },
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        button(main, kStartWorkButton)->click();
        return true;
      },
      [&] {
        // A disabled window disables its buttons too: only an enabled one shows the work state.
        QWidget* main = TopLevel(MainWindowLayout().name);
        if (!main->isEnabled() || button(main, kStartWorkButton)->isEnabled()) return false;
        whileWorking = button(main, kStopWorkButton)->isEnabled() ? "stop enabled" : "stop disabled";
        Child<QTabWidget>(main, kMainTabs)->setCurrentIndex(4);
        return true;
      },
      [&] {
        QWidget* main = TopLevel(MainWindowLayout().name);
        auto* shown = Child<QLabel>(main, "显示_运行时间");
        if (!shown || shown->text().isEmpty()) return false;
        runTime = shown->text().toStdString();
        if (const QString dir = qEnvironmentVariable("FLORAVIN_SCREENSHOT_DIR"); !dir.isEmpty()) {
          main->grab().save(dir + "/main_window_working.png");
        }
        button(main, kStopWorkButton)->click();
        return true;
      },
      [&] {
        QWidget* main = TopLevel(MainWindowLayout().name);
        if (!button(main, kStartWorkButton)->isEnabled()) return false;
        afterStop = button(main, kStopWorkButton)->isEnabled() ? "stop enabled" : "stop disabled";
        QTimer::singleShot(0, main, &QWidget::close);
        return true;
      },
      AnswerExitQuestionYes,
  });

  ProgramOptions options;
  options.demo = true;
  EXPECT_EQ(Run(options), 0);
  ASSERT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_EQ(whileWorking, "stop enabled");
  EXPECT_EQ(afterStop, "stop disabled");
  EXPECT_TRUE(runTime.ends_with(" 秒") || runTime.find(':') != std::string::npos) << runTime;
}

// The demonstration's work in the window: 开始工作 sweeps every friend of the town, the
// tracker page lists their growing plots sorted by remaining seconds and counts them down
// while the window stays usable, and 停止工作 stops the work.
TEST_F(ProgramWindowsTest, DemoSweepFillsTheTrackerWhichCountsDown) {
  QTreeWidget* tracker = nullptr;
  std::vector<long long> firstSeconds;
  QString summary;
  int friendItems = 0;
  const QString summaryStart = QString::fromUtf8("扫描好友完毕,共扫描: ");
  const auto seconds = [&tracker] {
    std::vector<long long> all;
    for (int i = 0; i < tracker->topLevelItemCount(); ++i)
      all.push_back(tracker->topLevelItem(i)->text(7).toLongLong());
    return all;
  };
  WindowScript script({
      PressDemoLogin,
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        Child<QPushButton>(main, kStartWorkButton)->click();
        return true;
      },
      [&] {
        QWidget* main = TopLevel(MainWindowLayout().name);
        const QString log = Child<QPlainTextEdit>(main, kLogBox)->toPlainText();
        const auto at = log.indexOf(summaryStart);
        if (at < 0 || !Child<QTabWidget>(main, kMainTabs)->isEnabled()) return false;
        summary = log.mid(at, log.indexOf('!', at) + 1 - at);
        friendItems = Child<QTreeWidget>(main, "好友_好友列表")->topLevelItemCount();
        for (int i = 0; i < Child<QTreeWidget>(main, "好友_好友列表")->topLevelItemCount(); ++i)
          friendItems += Child<QTreeWidget>(main, "好友_好友列表")->topLevelItem(i)->childCount();
        Child<QTabWidget>(main, kMainTabs)->setCurrentIndex(2);
        tracker = Child<QTreeWidget>(main, "好友_成熟计算");
        firstSeconds = seconds();
        SaveScreenshot(main, "tracker-page-after-sweep");
        return true;
      },
      [&] {
        // Two seconds on, every row shows two seconds less.
        std::vector<long long> now = seconds();
        if (now.empty() || now.size() != firstSeconds.size() || now[0] > firstSeconds[0] - 2) return false;
        QWidget* main = TopLevel(MainWindowLayout().name);
        SaveScreenshot(main, "tracker-page-counting-down");
        Child<QPushButton>(main, kStopWorkButton)->click();
        QTimer::singleShot(0, main, &QWidget::close);
        return true;
      },
      AnswerExitQuestionYes,
  });

  ProgramOptions options;
  options.demo = true;
  EXPECT_EQ(Run(options, 90000), 0) << "a sweep over the town's thirty gardens takes its time";
  ASSERT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_EQ(summary, summaryStart + QString::number(friendItems) + QString::fromUtf8(" 个好友!"));
  EXPECT_GT(friendItems, 30);
  ASSERT_FALSE(firstSeconds.empty()) << "the town's growing plots are tracked";
  EXPECT_TRUE(std::is_sorted(firstSeconds.begin(), firstSeconds.end()));
}

// The friend item of that account number in a friend tree; null when there is none.
QTreeWidgetItem* FriendItem(QTreeWidget* tree, qint64 number) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->parent() && (*it)->data(0, Qt::UserRole + 1).toLongLong() == number) return *it;
  }
  return nullptr;
}

// Drawn in a colour of its own, unlike the tree's ordinary text.
bool DrawnDimmed(QTreeWidget* tree, QTreeWidgetItem* item) {
  return item->data(0, Qt::ForegroundRole).isValid() &&
         item->foreground(0).color() != tree->palette().color(QPalette::Active, QPalette::Text);
}

// Asks for the item's context menu as a right click would; the menu that opened, or null.
QMenu* OpenContextMenu(QTreeWidget* tree, QTreeWidgetItem* item) {
  tree->scrollToItem(item);
  emit tree->customContextMenuRequested(tree->visualItemRect(item).center());
  for (QMenu* menu : tree->findChildren<QMenu*>())
    if (menu->isVisible()) return menu;
  return nullptr;
}

// Chooses the menu's only entry, as a click on it would, and returns its text.
QString ChooseOnlyEntry(QMenu* menu) {
  if (!menu || menu->actions().size() != 1) return "no single entry";
  QAction* entry = menu->actions().front();
  const QString text = entry->text();
  entry->trigger();
  menu->close();
  return text;
}

// The friends' context menu in the real window: a friend skipped from one tree is dimmed in
// both, its menu then offers to take it back, which undoes the dimming; a group has no menu;
// the skip is in the settings file when the program has ended.
TEST_F(ProgramWindowsTest, TheFriendMenuSkipsAndTakesBackAndDimsInBothTrees) {
  constexpr qint64 kTaken = 4123456789;
  constexpr qint64 kKept = 2147483648;
  QStringList chosen;
  std::vector<std::string> dimmed;  // after each step: basic tree, friend page tree
  bool groupMenu = true;
  QTreeWidget* basic = nullptr;
  QTreeWidget* friends = nullptr;
  QPointer<QMenu> menu;
  int menuPolls = 0;
  const auto bothDimmed = [&](qint64 number) {
    QTreeWidgetItem* a = FriendItem(basic, number);
    QTreeWidgetItem* b = FriendItem(friends, number);
    return std::string(a && DrawnDimmed(basic, a) ? "dimmed" : "plain") + "/" +
           (b && DrawnDimmed(friends, b) ? "dimmed" : "plain");
  };
  WindowScript script({
      PressDemoLogin,
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        basic = Child<QTreeWidget>(main, "基础_好友数据");
        friends = Child<QTreeWidget>(main, "好友_好友列表");
        QTreeWidgetItem* item = FriendItem(basic, kTaken);
        if (!item || !FriendItem(friends, kTaken)) return false;
        groupMenu = OpenContextMenu(basic, basic->topLevelItem(0)) != nullptr;
        chosen << ChooseOnlyEntry(OpenContextMenu(basic, item));
        return true;
      },
      [&] {
        if (bothDimmed(kTaken) != "dimmed/dimmed") return false;
        dimmed.push_back(bothDimmed(kTaken));
        QWidget* main = TopLevel(MainWindowLayout().name);
        Child<QTabWidget>(main, kMainTabs)->setCurrentIndex(1);
        return true;
      },
      [&] {
        QWidget* main = TopLevel(MainWindowLayout().name);
        menu = OpenContextMenu(friends, FriendItem(friends, kTaken));
        if (menu) {
          SaveScreenshot(main, "friend-skipped-dimmed");
          SaveScreenshot(menu, "friend-skipped-menu");
        }
        return true;
      },
      [&] {
        // Once a real display shows the menu (a second at most; only for screenshots).
        const bool shown = menu && menu->windowHandle() && menu->windowHandle()->isExposed();
        if (menu && !shown && !qEnvironmentVariableIsEmpty("FLORAVIN_SCREENSHOT_DIR") &&
            ++menuPolls < 50) {
          return false;
        }
        if (menu) SaveScreenScreenshot("friend-skipped-menu-on-screen");
        chosen << ChooseOnlyEntry(menu);
        return true;
      },
      [&] {
        if (bothDimmed(kTaken) != "plain/plain") return false;
        dimmed.push_back(bothDimmed(kTaken));
        chosen << ChooseOnlyEntry(OpenContextMenu(friends, FriendItem(friends, kKept)));
        return true;
      },
      [&] {
        if (bothDimmed(kKept) != "dimmed/dimmed") return false;
        dimmed.push_back(bothDimmed(kKept));
        QTimer::singleShot(0, TopLevel(MainWindowLayout().name), &QWidget::close);
        return true;
      },
      AnswerExitQuestionYes,
  });

  ProgramOptions options;
  options.demo = true;
  EXPECT_EQ(Run(options), 0);
  ASSERT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_FALSE(groupMenu) << "a group has no menu";
  EXPECT_EQ(chosen, (QStringList{QString::fromUtf8("跳过此好友"), QString::fromUtf8("不再跳过"),
                                 QString::fromUtf8("跳过此好友")}));
  EXPECT_EQ(dimmed, (std::vector<std::string>{"dimmed/dimmed", "plain/plain", "dimmed/dimmed"}));
  SettingsFile settings(home_.Path());
  EXPECT_EQ(settings.Find("跳过好友", "2147483648"), "真");
  EXPECT_EQ(settings.Find("跳过好友", "4123456789"), std::nullopt);
}

// The settings file's bytes without the section where the window keeps its size and column
// widths (written as the window opens), which follows the options.
std::string OptionsSection(const std::string& file) {
  const auto layout = file.find("[窗口布局]");
  return layout == std::string::npos ? file : file.substr(0, layout);
}

// The options of the settings page in the real window: what the file holds is in the widgets
// once start-up is over (and putting it there writes nothing), and what the user then clicks,
// chooses or types is in the file when the program has ended, each key on its own.
TEST_F(ProgramWindowsTest, StoredOptionsComeBackAndUserChangesAreStored) {
  const std::string stored =
      "[软件设置]\r\n好友_自动杀虫=1\r\n自身_自动买种=真\r\n时间_个人间隔=15\r\n"
      "辅助_浇水目标=20002\r\n自身_种水设置=3\r\n辅助_自动操作_小时=12\r\n";
  SettingsFile settings(home_.Path());
  testing::WriteFileBytes(settings.Path(), stored);
  std::map<std::string, std::string> restored;
  WindowScript script({
      PressDemoLogin,
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        restored["好友_自动杀虫"] =
            Child<QCheckBox>(main, "好友_自动杀虫")->isChecked() ? "ticked" : "clear";
        restored["自身_自动买种"] =
            Child<QCheckBox>(main, "自身_自动买种")->isChecked() ? "ticked" : "clear";
        restored["时间_个人间隔"] =
            Child<UpDownBox>(main, "时间_个人间隔")->Editor()->text().toStdString();
        restored["辅助_浇水目标"] = Child<QLineEdit>(main, "辅助_浇水目标")->text().toStdString();
        restored["自身_种水设置"] =
            Child<QComboBox>(main, "自身_种水设置")->currentText().toStdString();
        restored["辅助_自动操作_小时"] =
            Child<UpDownBox>(main, "辅助_自动操作_小时")->Editor()->text().toStdString();
        restored["file"] = testing::ReadFileBytes(settings.Path());

        Child<QCheckBox>(main, "好友_自动阳光")->click();
        auto* combo = Child<QComboBox>(main, "自身_种水设置");
        combo->setCurrentIndex(1);
        emit combo->activated(1);
        auto* target = Child<QLineEdit>(main, "辅助_送花目标");
        target->setFocus();
        target->selectAll();
        for (const char* key : {"3", "4"}) QTest::keyClicks(target, key);
        QTimer::singleShot(0, main, &QWidget::close);
        return true;
      },
      AnswerExitQuestionYes,
  });

  ProgramOptions options;
  options.demo = true;
  EXPECT_EQ(Run(options), 0);
  ASSERT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_EQ(restored, (std::map<std::string, std::string>{{"好友_自动杀虫", "clear"},
                                                          {"自身_自动买种", "ticked"},
                                                          {"时间_个人间隔", "15"},
                                                          {"辅助_浇水目标", "20002"},
                                                          {"自身_种水设置", "睡莲(水)"},
                                                          {"辅助_自动操作_小时", "0"},
                                                          {"file", stored}}));
  EXPECT_EQ(OptionsSection(testing::ReadFileBytes(settings.Path())),
            "[软件设置]\r\n好友_自动杀虫=1\r\n自身_自动买种=真\r\n时间_个人间隔=15\r\n"
            "辅助_浇水目标=20002\r\n自身_种水设置=1\r\n辅助_自动操作_小时=12\r\n"
            "好友_自动阳光=假\r\n辅助_送花目标=34\r\n");
}

// A stop request (SIGTERM, Ctrl+C) ends the program as the user would, with the options
// changed just before in the file.
TEST_F(ProgramWindowsTest, AStopRequestEndsTheProgramWithTheSettingsWritten) {
  int stopPipe[2];
  ASSERT_EQ(::pipe(stopPipe), 0);
  WindowScript script({
      PressDemoLogin,
      [&] {
        QWidget* main = MainWindowReady();
        if (!main) return false;
        Child<QCheckBox>(main, "自身_自动买种")->click();
        const char byte = 1;
        EXPECT_EQ(::write(stopPipe[1], &byte, 1), 1);
        return true;
      },
  });
  ProgramOptions options;
  options.demo = true;
  options.home = home_.Path().string();
  QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
  const int exitCode = RunWithWindows(options, {.startServer = server::StartInProcessServer,
                                                .endProcess = nullptr,
                                                .shell = &shell_,
                                                .stopRequests = stopPipe[0]});
  ::close(stopPipe[0]);
  ::close(stopPipe[1]);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_EQ(TopLevel(MainWindowLayout().name), nullptr);
  EXPECT_EQ(OptionsSection(testing::ReadFileBytes(home_.Path() / "配置信息.Ini")),
            "[软件设置]\n自身_自动买种=真\n");
}

TEST_F(ProgramWindowsTest, ClosingTheLoginWindowBeforeSigningInEndsTheProgram) {
  WindowScript script({[&] {
    QWidget* login = TopLevel(LoginWindowLayout().name);
    if (!login || !login->isVisible()) return false;
    login->close();
    return true;
  }});
  EXPECT_EQ(Run(ProgramOptions{}), 0);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(TopLevel(MainWindowLayout().name), nullptr);
}

// A desktop user never sees standard error: what the program ignored in the settings file is
// shown in a box before the login window opens.
TEST_F(ProgramWindowsTest, IgnoredServerSettingsAreShownBeforeTheLoginWindow) {
  SettingsFile(home_.Path()).Write("服务器", "游戏地址", "htp://typo.example");
  std::string shown;
  WindowScript script({
      [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return false;
        shown = box->text().toStdString();
        box->button(QMessageBox::Ok)->click();
        return true;
      },
      [&] {
        QWidget* login = TopLevel(LoginWindowLayout().name);
        if (!login || !login->isVisible()) return false;
        login->close();
        return true;
      },
  });
  EXPECT_EQ(Run(ProgramOptions{}), 0);
  EXPECT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_NE(shown.find("游戏地址"), std::string::npos) << shown;
  EXPECT_NE(shown.find("htp://typo.example"), std::string::npos) << shown;
}

// With --number the login window's start-up runs on a task of the program itself; closing
// the window while that task still waits for the picture must not free what it works on.
TEST_F(ProgramWindowsTest, ClosingTheFilledInLoginWindowWhileItsPictureIsOnTheWayIsSafe) {
  test::LocalServer slowLogin;
  // Longer than the grace the ending program gives its tasks.
  slowLogin.knobs().Delay(std::chrono::milliseconds(2500), "/getimage");
  WindowScript script({[&] {
    QWidget* login = TopLevel(LoginWindowLayout().name);
    if (!login || !login->isVisible()) return false;
    login->close();
    return true;
  }});
  ProgramOptions options;
  options.loginServer = slowLogin.BaseUrl();
  options.number = "10001";
  EXPECT_EQ(Run(options), 0);
  EXPECT_TRUE(script.Finished());
}

// Saves a picture for looking at by eye when FLORAVIN_SCREENSHOT_DIR names a folder.
void SaveScreenshot(const QImage& image, const char* name) {
  const QByteArray folder = qgetenv("FLORAVIN_SCREENSHOT_DIR");
  if (!folder.isEmpty()) image.save(QDir(QString::fromUtf8(folder)).filePath(name));
}

// The box that says the login lapsed, once it shows; null before.
QMessageBox* LapseBox() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box || !box->findChild<QPushButton*>("重新登录")) return nullptr;
  return box;
}

// The login lapses while the main window works (the server ends it, then 刷新个人 meets
// it): the box offers 重新登录 and 退出. 重新登录 brings the login window back over the main
// window for the same account (its number fixed) with a fresh picture; the new login hides
// it again and the main window goes on with its log. 退出 ends the program with exit code 1.
TEST_F(ProgramWindowsTest, ALapsedLoginOffersANewLoginOrTheEnd) {
  for (const bool again : {true, false}) {
    SCOPED_TRACE(again ? "重新登录" : "退出");
    test::LocalServer server(
        test::LocalServer::Options{.registerOnLogin = true, .fixedCode = "ABCD", .worldPath = {}});
    std::string boxText;
    QStringList boxButtons;
    bool numberFixed = false, pictureShown = false, logKept = false;
    std::vector<WindowScript::Stage> stages = {
        PressDemoLogin,
        [&] {
          QWidget* main = MainWindowReady();
          if (!main) return false;
          server.world().EndLoginsOf(10001);
          Child<QPushButton>(main, kRefreshOwnButton)->click();
          return true;
        },
        [&] {
          QMessageBox* box = LapseBox();
          if (!box) return false;
          boxText = box->text().toStdString();
          for (QAbstractButton* button : box->buttons()) boxButtons << button->text();
          SaveScreenshot(box->grab().toImage(), "lapse-box.png");
          box->findChild<QPushButton*>(again ? "重新登录" : "退出")->click();
          return true;
        },
    };
    if (again) {
      stages.push_back([&] {
        QWidget* login = TopLevel(LoginWindowLayout().name);
        auto* number = Child<QLineEdit>(login, kLoginNumber);
        auto* code = Child<QLineEdit>(login, kLoginCode);
        auto* picture = Child<QLabel>(login, kLoginCodePicture);
        // Ready once the fresh picture emptied the code box and the window takes input.
        if (!login || !login->isVisible() || !login->isEnabled() || !number ||
            number->isEnabled() || !code || !code->text().isEmpty()) {
          return false;
        }
        numberFixed = number->text() == "10001";
        pictureShown = picture && !picture->pixmap().isNull();
        QWidget* main = TopLevel(MainWindowLayout().name);
        QImage both = main->grab().toImage();
        QPainter painter(&both);
        painter.drawImage(login->pos() - main->pos(), login->grab().toImage());
        painter.end();
        SaveScreenshot(both, "lapse-login-over-main.png");
        QTest::keyClicks(code, "ABCD");
        return true;
      });
      stages.push_back([&] {
        QWidget* login = TopLevel(LoginWindowLayout().name);
        QWidget* main = TopLevel(MainWindowLayout().name);
        auto* log = Child<QPlainTextEdit>(main, kLogBox);
        if (!log || login->isVisible() || !log->toPlainText().contains("重新登陆成功, 继续工作")) {
          return false;
        }
        logKept = log->toPlainText().contains(QString::fromUtf8("正在初始化: 好友列表"));
        QTimer::singleShot(0, main, &QWidget::close);
        return true;
      });
      stages.push_back(AnswerExitQuestionYes);
    }
    WindowScript script(std::move(stages));
    ProgramOptions options;
    options.server = server.BaseUrl();
    options.number = "10001";
    options.password = "rose";
    options.code = "ABCD";
    EXPECT_EQ(Run(options), again ? 0 : 1);
    EXPECT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
    EXPECT_EQ(boxText, "警告: 登陆失败,请您从新登陆!");
    EXPECT_EQ(boxButtons, (QStringList{"重新登录", "退出"}));
    EXPECT_EQ(numberFixed, again);
    EXPECT_EQ(pictureShown, again);
    EXPECT_EQ(logKept, again);
    EXPECT_EQ(server.requests().CountTo("/login"), again ? 2u : 1u);
    EXPECT_EQ(server.requests().CountTo("/getimage"), again ? 2u : 1u) << "a fresh picture";
    EXPECT_EQ(TopLevel(MainWindowLayout().name), nullptr);
  }
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// floravin --stats opens the statistics window alone, in the program's skin like every other
// window of the program.
TEST_F(ProgramWindowsTest, TheStatisticsWindowAloneWearsTheSkin) {
  qApp->setStyleSheet({});
  QString sheet;
  bool shown = false;
  WindowScript script({
      [&] {
        QWidget* stats = TopLevel("统计窗口");
        if (!stats || !stats->isVisible()) return false;
        shown = true;
        sheet = qApp->styleSheet();
        QCoreApplication::exit(0);
        return true;
      },
  });
  ProgramOptions options;
  options.stats = true;
  EXPECT_EQ(Run(options), 0);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(sheet.isEmpty()) << "the skin's style sheet is in use";
}

// The statistics window alone ends on a stop request (Ctrl+C, SIGTERM) as the program does;
// it once went on showing, and only a second signal ended the process.
TEST_F(ProgramWindowsTest, TheStatisticsWindowAloneEndsOnAStopRequest) {
  int stopPipe[2];
  ASSERT_EQ(::pipe(stopPipe), 0);
  WindowScript script({
      [&] {
        QWidget* stats = TopLevel("统计窗口");
        if (!stats || !stats->isVisible()) return false;
        const char byte = 1;
        EXPECT_EQ(::write(stopPipe[1], &byte, 1), 1);
        return true;
      },
  });
  ProgramOptions options;
  options.stats = true;
  options.home = home_.Path().string();
  QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
  const int exitCode = RunWithWindows(options, {.startServer = server::StartInProcessServer,
                                                .endProcess = nullptr,
                                                .shell = &shell_,
                                                .stopRequests = stopPipe[0]});
  ::close(stopPipe[0]);
  ::close(stopPipe[1]);
  EXPECT_EQ(exitCode, 0) << "99: the window was still open after 20 s";
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// A walk through the window against a slow local server, for looking at it by eye: the pages
// at the first-start size, the tabs used while a sweep runs (the shop, the settings, the
// tracker, a friend chosen by hand), the grown window's pages. Runs only when
// FLORAVIN_SLOW_SERVER names a floravin-server started with --fixed-code ABCD
// --register-on-login --town and a --knob-delay-ms; the pictures go to
// FLORAVIN_SCREENSHOT_DIR. What it checks holds on any server: during the sweep a tab click
// changes the page and a friend chosen by hand opens, while the sweep goes on.
TEST_F(ProgramWindowsTest, TabsStayUsableDuringASlowSweep) {
  const QString server = qEnvironmentVariable("FLORAVIN_SLOW_SERVER");
  if (server.isEmpty()) GTEST_SKIP() << "FLORAVIN_SLOW_SERVER is not set";
  QWidget* main = nullptr;
  QTabWidget* tabs = nullptr;
  int page = 0;
  bool tabsUsable = false, friendOpened = false, sweepStillRunning = false;
  QString chosen;
  const auto busy = [&] { return Child<QWidget>(main, kBusyPanel)->isVisible(); };
  std::vector<WindowScript::Stage> stages = {
      [&] {
        main = MainWindowReady();
        if (!main) return false;
        tabs = Child<QTabWidget>(main, kMainTabs);
        return true;
      },
      [&] {
        // Each page at the first-start size, one per poll (so it is drawn).
        if (page > 0) SaveScreenshot(main, QString("first-start-page-%1").arg(page - 1));
        if (page == tabs->count()) {
          tabs->setCurrentIndex(0);
          Child<QPushButton>(main, "功能_开始工作")->click();
          return true;
        }
        tabs->setCurrentIndex(page++);
        return false;
      },
      [&] {
        if (!busy()) return false;
        tabs->setCurrentIndex(3);
        tabsUsable = tabs->currentIndex() == 3;
        return true;
      },
      [&] {
        SaveScreenshot(main, "sweep-shop-page");
        tabs->setCurrentIndex(4);
        Child<QCheckBox>(main, "辅助_自动摇花")->click();
        return true;
      },
      [&] {
        SaveScreenshot(main, "sweep-settings-page");
        tabs->setCurrentIndex(2);
        return true;
      },
      [&] {
        SaveScreenshot(main, "sweep-tracker-page");
        tabs->setCurrentIndex(1);
        auto* tree = Child<QTreeWidget>(main, "好友_好友列表");
        QTreeWidgetItem* group = tree->topLevelItem(0);
        QTreeWidgetItem* last = group ? group->child(group->childCount() - 1) : nullptr;
        if (!last) return false;
        chosen = last->text(0).section('(', 0, 0);
        tree->setCurrentItem(last);
        return true;
      },
      [&] {
        const QString owner = Child<QLabel>(main, "好友_花园主人")->text();
        if (!owner.startsWith(chosen + " (")) return false;
        friendOpened = true;
        sweepStillRunning = busy();
        SaveScreenshot(main, "sweep-friend-chosen-by-hand");
        return true;
      },
      [&] {
        if (busy()) return false;
        SaveScreenshot(main, "after-sweep-friend-page");
        main->resize(1600, 1000);
        page = 0;
        return true;
      },
      [&] {
        if (page > 0) SaveScreenshot(main, QString("grown-page-%1").arg(page - 1));
        if (page == tabs->count()) {
          QTimer::singleShot(0, main, &QWidget::close);
          return true;
        }
        tabs->setCurrentIndex(page++);
        return false;
      },
      AnswerExitQuestionYes,
  };
  WindowScript script(std::move(stages));
  ProgramOptions options;
  options.server = server.toStdString();
  options.number = "10001";
  options.password = "pw";
  options.code = "ABCD";
  EXPECT_EQ(Run(options, 600000), 0);
  EXPECT_TRUE(script.Finished()) << "stuck at stage " << script.Current();
  EXPECT_TRUE(tabsUsable);
  EXPECT_TRUE(friendOpened);
  EXPECT_TRUE(sweepStillRunning) << "the sweep goes on";
}

}  // namespace
}  // namespace floravin
