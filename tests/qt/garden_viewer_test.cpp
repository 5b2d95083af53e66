// The garden viewer: its window and its side of the channel, in this process
// (GardenViewerSession); and the window program's side, which starts floravin-viewer (or a
// stand-in program) as a process of its own (GardenViewer).
#include "qt/garden_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>

#include "qt/garden_viewer_window.h"
#include "qt/main_window.h"
#include "gui_test_helpers.h"
#include "login/login_request.h"
#include "net/cookie_jar.h"
#include "net/game_call.h"
#include "net/http_client.h"
#include "support/garden_world.h"
#include "support/local_server.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

using testing::RecordingShell;
using testing::WaitFor;

// The web engine starts its own processes the first time; give it time.
constexpr int kPageWaitMs = 30000;

test::LocalServer::Options ServerOptions() {
  test::LocalServer::Options options;
  options.fixedCode = "ABCD";
  options.registerOnLogin = true;
  return options;
}

// The cookies a request carried, as "name=value" texts.
std::vector<std::string> CookiePairs(const server::RecordedRequest& request) {
  std::vector<std::string> pairs;
  for (const std::string& pair : Split(request.Header("Cookie"), ";"))
    if (!TrimBlanks(pair).empty()) pairs.emplace_back(TrimBlanks(pair));
  return pairs;
}

std::string SkeyOf(const std::vector<std::string>& pairs) {
  for (const std::string& pair : pairs)
    if (pair.starts_with("skey=")) return pair;
  return {};
}

// What the local server, a login through the program's HTTP client and the page requests
// that carried a login have in common for both kinds of test.
class ViewerTestBase : public ::testing::Test {
 protected:
  ViewerTestBase() : server(ServerOptions()) { ClearCookies(); }
  ~ViewerTestBase() override { ClearCookies(); }

  // The program's own login of 10001, through its HTTP client.
  void SignInAsTheProgramDoes() {
    HttpRequest(server.BaseUrl() + std::string(kVerifyPicturePath));
    WindowState loginWindow;
    const LoginRequestContext context{loginWindow, dialogs, server.BaseUrl(), [] {}};
    ASSERT_EQ(LoginRequest(context, "10001", "rose123", "ABCD"), LoginResult::kSignedIn);
  }
  // The skey of each page request that carried one, in order.
  std::vector<std::string> PageSkeys() {
    std::vector<std::string> skeys;
    for (const auto& request : server.requests().To("/"))
      if (const std::string skey = SkeyOf(CookiePairs(request)); !skey.empty()) skeys.push_back(skey);
    return skeys;
  }
  // Viewer windows in this process (a closed one is gone once its deletion has run).
  static int Viewers() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("花园窗口")) ++count;
    return count;
  }

  test::LocalServer server;
  testing::TempFolder folder;
  ScriptedDialogs dialogs;
};

// The viewer's side, in this process: the messages the program sends go to a session, and
// what it says back is kept.
class GardenViewerSessionTest : public ViewerTestBase {
 protected:
  GardenViewerSessionTest() { MakeSession(); }
  ~GardenViewerSessionTest() override { session.reset(); }

  void MakeSession() {
    session = std::make_unique<GardenViewerSession>(
        [this](const std::string& line) { replies.push_back(line); });
  }
  // The messages of a load of the start page at address, with the jar's login now.
  void Load(const std::string& address, bool first = true) {
    ViewerMessageReader reader;
    reader.Append(ViewerLoadMessages(GardenViewerStartPage(ServiceAddresses::AllAt(address)),
                                     first ? folder.Path().string() : std::string()));
    while (auto message = reader.Next()) session->Take(*message);
  }
  std::size_t Replies(const std::string& line) {
    return static_cast<std::size_t>(std::count(replies.begin(), replies.end(), line));
  }
  // The text the viewer's page shows now (as the engine renders it, scripts run).
  QString PageText() {
    std::optional<QString> text;
    session->Window()->View()->page()->toPlainText([&](const QString& t) { text = t; });
    if (!WaitFor([&] { return text.has_value(); })) return {};
    return *text;
  }
  bool WaitForPageText(const QString& part) {
    return WaitFor([&] { return session->Window() && PageText().contains(part); }, kPageWaitMs);
  }

  std::vector<std::string> replies;
  std::unique_ptr<GardenViewerSession> session;
};

TEST_F(GardenViewerSessionTest, TheWindowIsFilledByItsViewAndSaysWhenThePageIsDrawn) {
  Load(server.BaseUrl());
  EXPECT_EQ(Viewers(), 1);
  GardenViewerWindow* window = session->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Floravin - 我的花园");
  EXPECT_EQ(window->pos(), QPoint(50, 50));
  EXPECT_EQ(window->size(), QSize(930, 628));
  EXPECT_EQ(window->View()->objectName(), "显示_我的农场");
  EXPECT_EQ(window->View()->geometry(), QRect(0, 0, 930, 628));
  EXPECT_EQ(replies, std::vector<std::string>{"shown\n"});
  ASSERT_TRUE(WaitFor([&] { return Replies("loaded\t" + server.BaseUrl() + "/\n") == 1; },
                      kPageWaitMs));

  window->resize(1200, 800);
  EXPECT_TRUE(WaitFor([&] { return window->View()->geometry() == QRect(0, 0, 1200, 800); }));
  window->resize(600, 400);
  EXPECT_TRUE(WaitFor([&] { return window->View()->geometry() == QRect(0, 0, 600, 400); }));

  // A raise shows the one window again and says so.
  window->showMinimized();
  session->Take(ViewerMessage{"raise", {}});
  EXPECT_FALSE(window->isMinimized());
  EXPECT_EQ(Replies("raised\n"), 1u);
  EXPECT_EQ(Viewers(), 1);
}

// After a lapse the program signs in again: the open viewer loads its page in a window in
// the old one's place, with the new login, not the lapsed one.
TEST_F(GardenViewerSessionTest, ANewLoginLoadsThePageAnewInTheWindowsPlace) {
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  Load(server.BaseUrl());
  ASSERT_TRUE(WaitFor([&] { return !PageSkeys().empty(); }, kPageWaitMs));
  const std::string firstLogin = PageSkeys().back();
  session->Window()->setGeometry(120, 90, 700, 500);
  const QRect place = session->Window()->geometry();

  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  Load(server.BaseUrl(), /*first=*/false);
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto skeys = PageSkeys();
        return !skeys.empty() && skeys.back() != firstLogin;
      },
      kPageWaitMs));
  EXPECT_EQ(Viewers(), 1);
  EXPECT_EQ(session->Window()->geometry(), place);
  EXPECT_TRUE(session->Window()->isVisible());
}

// The local server's page in the viewer: the garden of the player the program signed in,
// drawn by the page's script, its times counting down and its figures following the world.
TEST_F(GardenViewerSessionTest, TheViewerShowsTheSignedInPlayersGardenLiveFromTheLocalServer) {
  test::GardenWorld garden(server);
  garden.Player(10001, "<b>玫瑰</b>园丁", 1234);
  garden.Sow(10001, 1, 216, garden.MinutesAgo(100));  // 牵牛花, ripe in 8 hours 20 minutes
  garden.SetNeed(10001, 1, server::Need::kPests);
  garden.Ripe(10001, 2, 550);  // 四季红玫瑰
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());

  Load(server.BaseUrl());
  ASSERT_TRUE(WaitForPageText("牵牛花")) << PageText().toStdString();
  const QString text = PageText();
  for (const char* part : {"<b>玫瑰</b>园丁的花园", "号码 10001", "金币", "1234", "经验", "魅力",
                           "1号地", "牵牛花", "小芽", "有虫", "距成熟 8小时", "2号地", "四季红玫瑰",
                           "成熟", "可以摘取", "收成 40 / 40", "12号水地", "水地"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << " in\n" << text.toStdString();
  }
  EXPECT_FALSE(text.contains(QStringLiteral("您还没有登录")));

  // The countdown runs in the page.
  const auto countdown = [&] {
    const QString now = PageText();
    const qsizetype at = now.indexOf(QStringLiteral("距成熟"));
    return at < 0 ? QString() : now.mid(at, now.indexOf('\n', at) - at);
  };
  const QString first = countdown();
  EXPECT_TRUE(WaitFor([&] { return countdown() != first; }, 5000)) << first.toStdString();

  // The figures follow the world without a reload.
  const std::size_t pageLoads = server.requests().CountTo("/");
  garden.EditPlayer(10001, [](server::Account& account) { account.rosemoney = 98765; });
  EXPECT_TRUE(WaitForPageText(QStringLiteral("98765")));
  EXPECT_EQ(server.requests().CountTo("/"), pageLoads);
  EXPECT_GE(server.requests().CountTo("/garden.json"), 1u);
}

// Sessions made one after another in one process, each loading the moment its web profile
// is new and each window again after a close: every one shows the page signed in. (A profile
// whose web engine restarts its network side in the background, after the page has begun to
// load, drops that load or the login cookies: the page never comes, or comes signed out.)
TEST_F(GardenViewerSessionTest, SessionsMadeOneAfterAnotherAllOpenTheirPageSignedIn) {
  test::GardenWorld garden(server);
  garden.Player(10001, "花匠");
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    session.reset();
    MakeSession();
    for (int window = 1; window <= 2; ++window) {
      SCOPED_TRACE(window);
      Load(server.BaseUrl());
      ASSERT_TRUE(WaitForPageText(QStringLiteral("花匠的花园"))) << PageText().toStdString();
      session->Window()->close();
      ASSERT_TRUE(WaitFor([&] { return Viewers() == 0; }));
    }
  }
  for (const std::string& reply : replies) EXPECT_FALSE(reply.starts_with("failed")) << reply;
}

TEST_F(GardenViewerSessionTest, APageThatCannotLoadLeavesABlankViewAndSaysSoOnce) {
  // A port nothing listens on: the server's, once it has stopped.
  std::string address;
  {
    test::LocalServer gone;
    address = gone.BaseUrl();
  }
  Load(address);
  const std::string failed = "failed\t" + address + "/\n";
  ASSERT_TRUE(WaitFor([&] { return Replies(failed) > 0; }, kPageWaitMs));
  QTest::qWait(300);
  EXPECT_EQ(Replies(failed), 1u);
  EXPECT_EQ(Replies("loaded\t" + address + "/\n"), 0u);

  std::optional<QString> text;
  session->Window()->View()->page()->toPlainText([&](const QString& t) { text = t; });
  ASSERT_TRUE(WaitFor([&] { return text.has_value(); }));
  EXPECT_EQ(*text, "") << "no error page";
}

// The window program's side: 功能_进入农场 of the main window starts the viewer's process.
class GardenViewerProcessTest : public ViewerTestBase {
 protected:
  GardenViewerProcessTest() : log(clock) {
    FillInitialState(MainWindowLayout(), state);
    window = std::make_unique<MainWindow>(state, log, dialogs, shell);
    window->show();
  }
  ~GardenViewerProcessTest() override { viewer.reset(); }

  void MakeViewer(const std::string& address) {
    viewer = std::make_unique<GardenViewer>(ServiceAddresses::AllAt(address), folder.Path(), log);
    viewer->AttachTo(window->Binder());
    viewer->OnMessage([this](const ViewerMessage& message) { messages.push_back(message); });
  }
  // A stand-in for floravin-viewer: a shell script of body.
  void UseStandIn(const std::string& body) {
    const std::filesystem::path script = folder.Path() / "stand-in-viewer";
    testing::WriteFileBytes(script, "#!/bin/sh\n" + body + "\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    viewer->SetViewerProgram(script);
  }
  void PressEnterGarden() {
    window->findChild<QPushButton*>(QStringLiteral("功能_进入农场"))->click();
  }
  std::size_t Messages(const std::string& kind) {
    return static_cast<std::size_t>(std::count_if(
        messages.begin(), messages.end(), [&](const ViewerMessage& m) { return m.kind == kind; }));
  }
  // The log's lines.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (const std::string& line : Split(log.Text(), "\r\n"))
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
  static std::string ProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  ManualClock clock;
  ActivityLog log;
  WindowState state;
  RecordingShell shell;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<GardenViewer> viewer;
  std::vector<ViewerMessage> messages;
};

// The bytes on the channel, as a stand-in viewer receives them: the folder, the page and the
// login at the start; a raise on a second press; the page with the new login after one.
TEST_F(GardenViewerProcessTest, TheChannelCarriesThePageTheLoginARaiseAndANewLogin) {
  const std::filesystem::path received = folder.Path() / "received";
  MakeViewer("http://127.0.0.1:9");
  UseStandIn("exec cat <&3 >'" + received.string() + "'");
  ASSERT_TRUE(StoreSetCookie("127.0.0.1", "skey=@Ab3; path=/"));
  PressEnterGarden();
  const pid_t pid = viewer->ViewerProcess();
  ASSERT_GT(pid, 0);
  PressEnterGarden();
  ASSERT_TRUE(StoreSetCookie("127.0.0.1", "skey=@Zz9; path=/"));
  viewer->SignedInAgain();
  const std::string expected = "folder\t" + folder.Path().string() + "\n" +
                               "page\thttp://127.0.0.1:9\n"
                               "cookie\tskey\t@Ab3\t127.0.0.1\t/\t-\t0\n"
                               "load\n"
                               "raise\n"
                               "page\thttp://127.0.0.1:9\n"
                               "cookie\tskey\t@Zz9\t127.0.0.1\t/\t-\t0\n"
                               "load\n";
  EXPECT_TRUE(WaitFor([&] { return testing::ReadFileBytes(received) == expected; }))
      << testing::ReadFileBytes(received);
  EXPECT_EQ(viewer->ViewerProcess(), pid) << "one viewer";
}

// How a viewer's end shows in the log: an ordinary end (its window closed) says nothing, any
// other end one line; a page that could not load is one line too. Each time the next press
// starts a new viewer.
TEST_F(GardenViewerProcessTest, AViewerThatEndsOnItsOwnIsOneLogLineAndTheNextPressStartsAnew) {
  struct Case {
    std::string body;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"read line <&3; exit 0", {}},
      {"read line <&3; exit 3", {"我的花园: 窗口意外结束 (退出码 3)"}},
      {"read line <&3; kill -TERM $$", {"我的花园: 窗口意外结束 (信号 15)"}},
      {"printf 'failed\\thttp://h/\\n' >&3; read line <&3; exit 0",
       {"我的花园: 网页 http://h/ 无法打开"}},
  };
  MakeViewer("http://127.0.0.1:9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::size_t before = LogLines().size();
    UseStandIn(c.body);
    PressEnterGarden();
    ASSERT_GT(viewer->ViewerProcess(), 0);
    ASSERT_TRUE(WaitFor([&] { return viewer->ViewerProcess() == -1; }));
    QTest::qWait(300);
    std::vector<std::string> lines;
    const std::vector<std::string> all = LogLines();
    for (std::size_t i = before; i < all.size(); ++i) {
      const std::size_t at = all[i].find("我的花园");
      lines.push_back(at == std::string::npos ? all[i] : all[i].substr(at));
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// The real viewer: the page opens signed in with the program's login, which never shows on
// the viewer's command line or in its environment.
TEST_F(GardenViewerProcessTest, TheViewerOpensThePageSignedInWithoutTheLoginInArgvOrEnviron) {
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  std::string skeyValue;
  for (const Cookie& cookie : CookiesForHost("127.0.0.1"))
    if (cookie.name == "skey") skeyValue = cookie.value;
  ASSERT_FALSE(skeyValue.empty());

  MakeViewer(server.BaseUrl());
  PressEnterGarden();
  const pid_t pid = viewer->ViewerProcess();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitFor([&] { return !PageSkeys().empty(); }, kPageWaitMs));
  EXPECT_EQ(PageSkeys().back(), "skey=" + skeyValue);
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe").filename(),
            "floravin-viewer");
  const std::string cmdline = ProcFile(pid, "cmdline");
  const std::string environ = ProcFile(pid, "environ");
  ASSERT_FALSE(cmdline.empty());
  ASSERT_FALSE(environ.empty());
  for (const std::string& secret : {skeyValue, std::string("o0000010001")}) {
    EXPECT_EQ(cmdline.find(secret), std::string::npos) << cmdline;
    EXPECT_EQ(environ.find(secret), std::string::npos);
  }
  ASSERT_TRUE(WaitFor([&] { return Messages("loaded") >= 1; }, kPageWaitMs));
}

// The real viewer: a second press raises it; a new login reaches it in its window; a crash
// is one log line, and the next press starts a fresh viewer that loads the page again.
TEST_F(GardenViewerProcessTest, OneViewerRaisedFollowingANewLoginAndStartedAnewAfterACrash) {
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  MakeViewer(server.BaseUrl());
  PressEnterGarden();
  const pid_t first = viewer->ViewerProcess();
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor([&] { return Messages("shown") == 1; }, kPageWaitMs));
  PressEnterGarden();
  ASSERT_TRUE(WaitFor([&] { return Messages("raised") == 1; }, kPageWaitMs));
  EXPECT_EQ(viewer->ViewerProcess(), first);
  ASSERT_TRUE(WaitFor([&] { return !PageSkeys().empty(); }, kPageWaitMs));
  const std::string firstLogin = PageSkeys().back();

  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  viewer->SignedInAgain();
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto skeys = PageSkeys();
        return !skeys.empty() && skeys.back() != firstLogin;
      },
      kPageWaitMs));
  EXPECT_EQ(viewer->ViewerProcess(), first) << "the same viewer";

  ::kill(first, SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return LogLines().size() == 1; }, kPageWaitMs)) << log.Text();
  EXPECT_NE(LogLines()[0].find("我的花园: 窗口意外结束 (信号 9)"), std::string::npos);
  EXPECT_EQ(viewer->ViewerProcess(), -1);
  const std::size_t pageLoads = server.requests().CountTo("/");
  PressEnterGarden();
  const pid_t second = viewer->ViewerProcess();
  EXPECT_GT(second, 0);
  EXPECT_NE(second, first);
  ASSERT_TRUE(WaitFor([&] { return server.requests().CountTo("/") > pageLoads; }, kPageWaitMs));
  QTest::qWait(300);
  EXPECT_EQ(LogLines().size(), 1u) << log.Text();
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// WebEngine's account of its OpenGL set-up stays off standard error (the test program
// prepares WebEngine as the program does).
TEST(WebEngineSetup, TheOpenGlReportIsSilenced) {
  const QLoggingCategory context("qt.webenginecontext");
  EXPECT_FALSE(context.isInfoEnabled());
  EXPECT_FALSE(context.isDebugEnabled());
  EXPECT_FALSE(context.isWarningEnabled());
}

}  // namespace
}  // namespace floravin
