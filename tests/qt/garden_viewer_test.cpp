#include "qt/garden_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <optional>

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

// The main window with the viewer on its 功能_进入农场 button, as the program wires it.
class GardenViewerTest : public ::testing::Test {
 protected:
  GardenViewerTest() : server(ServerOptions()), log(clock) {
    ClearCookies();
    FillInitialState(MainWindowLayout(), state);
    window = std::make_unique<MainWindow>(state, log, dialogs, shell);
    window->show();
  }
  ~GardenViewerTest() override {
    viewer.reset();
    ClearCookies();
  }

  void MakeViewer(const std::string& address) {
    viewer = std::make_unique<GardenViewer>(ServiceAddresses::AllAt(address), folder.Path(), log);
    viewer->AttachTo(window->Binder());
  }
  void PressEnterGarden() {
    window->findChild<QPushButton*>(QStringLiteral("功能_进入农场"))->click();
  }
  // Viewer windows that exist (a closed one is gone once its deletion has run).
  int Viewers() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("花园窗口")) ++count;
    return count;
  }
  // The program's own login of 10001, through its HTTP client.
  void SignInAsTheProgramDoes() {
    HttpRequest(server.BaseUrl() + std::string(kVerifyPicturePath));
    WindowState loginWindow;
    const LoginRequestContext context{loginWindow, dialogs, server.BaseUrl(), [] {}};
    ASSERT_EQ(LoginRequest(context, "10001", "rose123", "ABCD"), LoginResult::kSignedIn);
  }
  // The text the viewer's page shows now (as the engine renders it, scripts run).
  QString PageText() {
    std::optional<QString> text;
    viewer->Window()->View()->page()->toPlainText([&](const QString& t) { text = t; });
    if (!WaitFor([&] { return text.has_value(); })) return {};
    return *text;
  }
  bool WaitForPageText(const QString& part) {
    return WaitFor([&] { return viewer->Window() && PageText().contains(part); }, kPageWaitMs);
  }
  bool WaitForPageRequests(std::size_t count) {
    return WaitFor([&] { return server.requests().CountTo("/") >= count; }, kPageWaitMs);
  }

  test::LocalServer server;
  testing::TempFolder folder;
  ManualClock clock;
  ActivityLog log;
  WindowState state;
  ScriptedDialogs dialogs;
  RecordingShell shell;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<GardenViewer> viewer;
};

TEST_F(GardenViewerTest, OneViewerAtATimeFillingItsWindowAndStartingAfreshAfterAClose) {
  MakeViewer(server.BaseUrl());
  PressEnterGarden();
  PressEnterGarden();
  EXPECT_EQ(Viewers(), 1);
  GardenViewerWindow* first = viewer->Window();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->windowTitle(), "Floravin - 我的花园");
  EXPECT_EQ(first->pos(), QPoint(50, 50));
  EXPECT_EQ(first->size(), QSize(930, 628));
  EXPECT_EQ(first->View()->objectName(), "显示_我的农场");
  EXPECT_EQ(first->View()->geometry(), QRect(0, 0, 930, 628));
  ASSERT_TRUE(WaitForPageRequests(1));

  first->resize(1200, 800);
  EXPECT_TRUE(WaitFor([&] { return first->View()->geometry() == QRect(0, 0, 1200, 800); }));
  first->resize(600, 400);
  EXPECT_TRUE(WaitFor([&] { return first->View()->geometry() == QRect(0, 0, 600, 400); }));

  first->close();
  EXPECT_TRUE(WaitFor([&] { return Viewers() == 0; }));
  EXPECT_EQ(viewer->Window(), nullptr);

  PressEnterGarden();
  EXPECT_EQ(Viewers(), 1);
  ASSERT_NE(viewer->Window(), nullptr);
  EXPECT_EQ(viewer->Window()->size(), QSize(930, 628)) << "a fresh window";
  EXPECT_TRUE(WaitForPageRequests(2)) << "the fresh viewer loads the start page again";
  EXPECT_EQ(server.requests().CountTo("/"), 2u);
}

// The cookies a request carried, as "name=value" texts.
std::vector<std::string> CookiePairs(const server::RecordedRequest& request) {
  std::vector<std::string> pairs;
  for (const std::string& pair : Split(request.Header("Cookie"), ";"))
    if (!TrimBlanks(pair).empty()) pairs.emplace_back(TrimBlanks(pair));
  return pairs;
}

TEST_F(GardenViewerTest, ThePageOpensSignedInWithTheProgramsLogin) {
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  // What the client itself now sends with a game call.
  GameCall(ServiceAddresses::AllAt(server.BaseUrl()), "rosary0909_get_init_first_self",
           "uin=10001");
  const auto gameCall = server.requests().LastTo("/cgi-bin/rosary0909_get_init_first_self");
  ASSERT_TRUE(gameCall);
  std::optional<std::string> skey;
  for (const std::string& pair : CookiePairs(*gameCall))
    if (pair.starts_with("skey=")) skey = pair;
  ASSERT_TRUE(skey);

  MakeViewer(server.BaseUrl());
  PressEnterGarden();
  // A cold web engine may take the cookies only after a first load without them (which the
  // viewer then repeats): the page request that counts is the one with a login.
  const auto signedIn = [&]() -> std::optional<std::vector<std::string>> {
    for (const auto& request : server.requests().To("/")) {
      const std::vector<std::string> pairs = CookiePairs(request);
      if (std::find(pairs.begin(), pairs.end(), "uin=o0000010001") != pairs.end()) return pairs;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(WaitFor([&] { return signedIn().has_value(); }, kPageWaitMs));
  const std::vector<std::string> sent = *signedIn();
  EXPECT_NE(std::find(sent.begin(), sent.end(), *skey), sent.end());
  EXPECT_LE(server.requests().CountTo("/"), 2u);
}

// After a lapse the program signs in again: an open viewer is replaced in its place by one
// whose page goes out with the new login, not the lapsed one.
TEST_F(GardenViewerTest, AnOpenViewerTakesANewLoginInItsPlace) {
  const auto skeyOf = [](const std::vector<std::string>& pairs) -> std::string {
    for (const std::string& pair : pairs)
      if (pair.starts_with("skey=")) return pair;
    return {};
  };
  const auto pageSkeys = [&] {
    std::vector<std::string> skeys;
    for (const auto& request : server.requests().To("/"))
      if (const std::string skey = skeyOf(CookiePairs(request)); !skey.empty()) skeys.push_back(skey);
    return skeys;
  };
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  MakeViewer(server.BaseUrl());
  viewer->SignedInAgain();  // no viewer open: nothing opens
  EXPECT_EQ(Viewers(), 0);
  PressEnterGarden();
  ASSERT_TRUE(WaitFor([&] { return !pageSkeys().empty(); }, kPageWaitMs));
  const std::string firstLogin = pageSkeys().back();
  viewer->Window()->setGeometry(120, 90, 700, 500);
  const QRect place = viewer->Window()->geometry();

  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  viewer->SignedInAgain();
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto skeys = pageSkeys();
        return !skeys.empty() && skeys.back() != firstLogin;
      },
      kPageWaitMs));
  EXPECT_EQ(Viewers(), 1);
  EXPECT_EQ(viewer->Window()->geometry(), place);
  EXPECT_TRUE(viewer->Window()->isVisible());
}

// The local server's page in the viewer: the garden of the player the program signed in,
// drawn by the page's script, its times counting down and its figures following the world.
TEST_F(GardenViewerTest, TheViewerShowsTheSignedInPlayersGardenLiveFromTheLocalServer) {
  test::GardenWorld garden(server);
  garden.Player(10001, "<b>玫瑰</b>园丁", 1234);
  garden.Sow(10001, 1, 216, garden.MinutesAgo(100));  // 牵牛花, ripe in 8 hours 20 minutes
  garden.SetNeed(10001, 1, server::Need::kPests);
  garden.Ripe(10001, 2, 550);  // 四季红玫瑰
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());

  MakeViewer(server.BaseUrl());
  PressEnterGarden();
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

// Viewers made one after another in one process, each opened the moment its web profile is
// new and each window again after a close: every one shows the page signed in. (A profile
// whose web engine restarts its network side in the background, after the page has begun to
// load, drops that load or the login cookies: the page never comes, or comes signed out.)
TEST_F(GardenViewerTest, ViewersMadeOneAfterAnotherAllOpenTheirPageSignedIn) {
  test::GardenWorld garden(server);
  garden.Player(10001, "花匠");
  ASSERT_NO_FATAL_FAILURE(SignInAsTheProgramDoes());
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    viewer = std::make_unique<GardenViewer>(ServiceAddresses::AllAt(server.BaseUrl()),
                                            folder.Path(), log);
    for (int window = 1; window <= 2; ++window) {
      SCOPED_TRACE(window);
      viewer->OpenGardenViewer();
      ASSERT_TRUE(WaitForPageText(QStringLiteral("花匠的花园"))) << PageText().toStdString();
      viewer->Window()->close();
      ASSERT_TRUE(WaitFor([&] { return Viewers() == 0; }));
    }
  }
  EXPECT_EQ(log.Text(), "") << "no page failed";
}

TEST_F(GardenViewerTest, APageThatCannotLoadLeavesABlankViewAndOneLogLine) {
  // A port nothing listens on: the server's, once it has stopped.
  std::string address;
  {
    test::LocalServer gone;
    address = gone.BaseUrl();
  }
  MakeViewer(address);
  PressEnterGarden();
  const auto failures = [&] {
    return Split(log.Text(), "\r\n").size() - 1;  // the text ends with a line end
  };
  ASSERT_TRUE(WaitFor([&] { return !log.Text().empty(); }, kPageWaitMs));
  QTest::qWait(300);
  EXPECT_EQ(failures(), 1u) << log.Text();
  EXPECT_NE(log.Text().find("我的花园: 网页 " + address + "/ 无法打开"), std::string::npos)
      << log.Text();

  std::optional<QString> text;
  viewer->Window()->View()->page()->toPlainText([&](const QString& t) { text = t; });
  ASSERT_TRUE(WaitFor([&] { return text.has_value(); }));
  EXPECT_EQ(*text, "") << "no error page";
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
