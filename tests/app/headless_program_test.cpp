#include "program/headless_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "automation/clock_tick.h"
#include "automation/work_cycle.h"
#include "window/main_window_controls.h"
#include "login/password_store.h"
#include "server/in_process_server.h"
#include "support/garden_world.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"
#include "window/window_state.h"

namespace floravin {
namespace {

struct HeadlessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs floravin --headless with args (after the program name) and stdin text, in-process;
// adjust, when given, changes the environment before the run.
HeadlessRun RunHeadlessWith(const std::vector<std::string>& args, const std::string& stdinText = {},
                            const std::atomic<bool>* stop = nullptr,
                            PasswordStore* passwords = nullptr,
                            const std::function<void(HeadlessEnvironment&)>& adjust = {}) {
  const auto parsed = ParseCommandLine(args);
  EXPECT_EQ(parsed.error, "");
  std::istringstream in(stdinText);
  std::ostringstream out, err;
  HeadlessEnvironment environment{
      .in = in,
      .out = out,
      .err = err,
      .startServer = server::StartInProcessServer,
      .stopRequested = stop,
      .endProcess = {},
      .passwords = passwords,
  };
  if (adjust) adjust(environment);
  HeadlessRun run;
  run.exitCode = RunHeadless(parsed.options, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

class HeadlessTest : public ::testing::Test {
 protected:
  test::LocalServer server_{test::LocalServer::Options{.registerOnLogin = true,
                                                       .fixedCode = "ABCD",
                                                       .worldPath = {}}};
  testing::TempFolder home_;

  std::vector<std::string> Args(std::vector<std::string> more) {
    std::vector<std::string> args{"--headless", "--home", home_.Path().string(), "--server",
                                  server_.BaseUrl()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
};

const char* const kStartupLines[] = {"]-正在初始化: 植物信息\n", "]-正在初始化: 商店信息\n",
                                     "]-正在初始化: 配置信息\n", "]-正在初始化: 仓库信息\n",
                                     "]-正在初始化: 我的花园\n", "]-正在初始化: 好友列表\n"};

void ExpectStartupPrinted(const std::string& out) {
  std::size_t at = 0;
  for (const char* line : kStartupLines) {
    const std::size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << out;
    at = found;
  }
  // Printed as plain lines.
  EXPECT_EQ(out.find('\r'), std::string::npos);
}

TEST_F(HeadlessTest, SignsInStartsUpAndEndsAfterRunFor) {
  for (const char* seconds : {"0", "1"}) {
    const auto run = RunHeadlessWith(
        Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--run-for", seconds}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectStartupPrinted(run.out);
    EXPECT_EQ(run.err.find("警告"), std::string::npos) << run.err;
  }
}

TEST_F(HeadlessTest, AStopRequestEndsARunWithoutTimeLimitCleanly) {
  const std::atomic<bool> stop{true};
  const auto run =
      RunHeadlessWith(Args({"--number", "10001", "--password", "rose", "--code", "ABCD"}), {}, &stop);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(server_.requests().LastTo("/login").has_value());
}

TEST_F(HeadlessTest, AWrongCodeIsRefusedWithItsWarning) {
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "WXYZ", "--run-for", "0"}));
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("警告: 您登陆的号码-验证错误"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("正在初始化"), std::string::npos) << run.out;
}

TEST_F(HeadlessTest, AsksForWhatTheCommandLineLeftOut) {
  // Number, password and code from standard input; the picture saved for the user.
  const auto run = RunHeadlessWith(Args({"--run-for", "0", "--idle"}), "10001\nrose\nABCD\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("QQ号码: "), std::string::npos);
  EXPECT_NE(run.err.find("验证码: "), std::string::npos);
  const auto picture = home_.Path() / "验证码.bmp";
  EXPECT_NE(run.out.find("验证码图片: " + picture.string()), std::string::npos) << run.out;
  EXPECT_TRUE(testing::ReadFileBytes(picture).starts_with("BM"));
  ExpectStartupPrinted(run.out);
}

TEST_F(HeadlessTest, RefusesClearlyWithoutANumber) {
  const auto run = RunHeadlessWith(Args({"--run-for", "0"}), "");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--number"), std::string::npos) << run.err;
  EXPECT_FALSE(server_.requests().LastTo("/login").has_value());

  const auto bad = RunHeadlessWith(Args({"--run-for", "0"}), "12ab\n");
  EXPECT_EQ(bad.exitCode, 2);
}

// A password an older version left in the settings file in the clear goes into the password
// store and is blanked in the file, as the login window does it; without a store it stays in
// the file, and the user is told so in one line.
TEST_F(HeadlessTest, APlainPasswordInTheSettingsFileMovesIntoTheStoreOrStays) {
  const std::string kept =
      "[软件设置]\r\n登陆_QQ号码=10002\r\n登陆_QQ密码=old secret\r\n自身_自动买种=真\r\n";
  const std::string blanked =
      "[软件设置]\r\n登陆_QQ号码=10002\r\n登陆_QQ密码=\r\n自身_自动买种=真\r\n";
  const std::string stillInTheClear =
      "[提示] 提示: 本机没有可用的密码保管服务(密钥环), 您的密码仍以明文保存在配置文件中。\n";
  struct Case {
    const char* what;
    bool storeAvailable;
    std::optional<KeptPassword> stored;
    std::string file;
    bool told;
  };
  const Case cases[] = {
      {"a store: moved there, filed under the remembered number", true,
       KeptPassword{"10002", "old secret"}, blanked, false},
      {"no store: left in the file, and the user is told", false, std::nullopt, kept, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFileBytes(home_.Path() / "配置信息.Ini", kept);
    MemoryPasswordStore store(c.storeAvailable);
    const auto run = RunHeadlessWith(
        Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--run-for", "0",
              "--idle"}),
        {}, nullptr, &store);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing::ReadFileBytes(home_.Path() / "配置信息.Ini"), c.file);
    EXPECT_EQ(store.Contents(), c.stored);
    EXPECT_EQ(run.err.find(stillInTheClear) != std::string::npos, c.told) << run.err;
  }
}

// With no password given, a password left in the clear signs in (and stays in the file while
// there is no store to take it), instead of being lost to a prompt nobody answers.
TEST_F(HeadlessTest, APlainPasswordInTheSettingsFileSignsInWithoutAStore) {
  const std::string settings =
      "[软件设置]\r\n登陆_QQ号码=10001\r\n登陆_QQ密码=rose\r\n";
  testing::WriteFileBytes(home_.Path() / "配置信息.Ini", settings);
  ASSERT_TRUE(server_.world().CreateAccount(10001, "rose", "小花"));  // no other password opens it
  MemoryPasswordStore noStore(false);
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--code", "ABCD", "--run-for", "0", "--idle"}), {}, nullptr,
      &noStore);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const auto login = server_.requests().LastTo("/login");
  ASSERT_TRUE(login.has_value());
  EXPECT_NE(login->body.find("u=10001&"), std::string::npos) << login->body;
  EXPECT_EQ(run.err.find("QQ密码: "), std::string::npos) << "no prompt: " << run.err;
  const std::string line =
      "[提示] 提示: 本机没有可用的密码保管服务(密钥环), 您的密码仍以明文保存在配置文件中。\n";
  ASSERT_NE(run.err.find(line), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(line), run.err.rfind(line)) << "said once";
  EXPECT_EQ(testing::ReadFileBytes(home_.Path() / "配置信息.Ini"), settings);
}

TEST(Headless, DemoSignsInToTheBuiltInServerWithoutTyping) {
  testing::TempFolder home;
  const auto run = RunHeadlessWith(
      {"--headless", "--demo", "--home", home.Path().string(), "--run-for", "0"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ExpectStartupPrinted(run.out);
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "demo-world.sqlite"));
  // The own garden's ripe crops are harvested and its withered plots hoed during start-up.
  EXPECT_NE(run.out.find("]-摘取自己,第 "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(" 块地松土,增加经验: "), std::string::npos) << run.out;
}

TEST(Headless, ADataFolderThatCannotBeMadeIsASetupError) {
  testing::TempFolder home;
  testing::WriteFileBytes(home.Path() / "file", "x");
  const auto run = RunHeadlessWith({"--headless", "--home", (home.Path() / "file").string(),
                                    "--number", "1", "--password", "p", "--code", "c"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("data folder"), std::string::npos) << run.err;
}

using namespace std::chrono_literals;

// Waits until condition holds, looking again at every change of the window's state; false
// after limit.
bool WaitForWindow(WindowState& window, const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = 10s) {
  std::mutex mutex;
  std::condition_variable changed;
  const int id = window.Subscribe([&](const std::string&) {
    std::lock_guard lock(mutex);
    changed.notify_all();
  });
  bool held = false;
  {
    std::unique_lock lock(mutex);
    held = changed.wait_for(lock, limit, condition);
  }
  window.Unsubscribe(id);
  return held;
}

TEST_F(HeadlessTest, WorkStartsAfterTheStartUpUnlessIdle) {
  for (const bool idle : {false, true}) {
    SCOPED_TRACE(idle ? "--idle" : "without --idle");
    std::vector<std::string> args = {"--number", "10001", "--password", "rose",
                                     "--code",   "ABCD",  "--run-for",  "0"};
    if (idle) args.push_back("--idle");
    bool started = false, working = false;
    std::int64_t sweepInterval = -1;
    const auto run = RunHeadlessWith(Args(args), {}, nullptr, nullptr, [&](HeadlessEnvironment& env) {
      env.started = [&](RunHost& host) {
        started = true;
        working = Working(host.session());
        sweepInterval = host.timers().Interval(kFriendSweepTimer);
      };
    });
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(started);
    EXPECT_EQ(working, !idle);
    EXPECT_EQ(sweepInterval, idle ? 0 : 18000000);
  }
}

// The login lapses during the start-up (the own garden's answer). By default the run ends as
// it always did, with the box on standard error and exit code 1; with --relogin and a
// terminal it saves a new picture, prints its path, reads the code and goes on, while an
// empty line or the end of the input still ends it with exit code 1.
TEST_F(HeadlessTest, ALapsedLoginEndsTheRunOrWithReloginAsksForANewCode) {
  const struct {
    const char* name;
    bool relogin;
    const char* input;
    int exitCode;
    std::size_t logins;
  } cases[] = {
      {"default", false, "ABCD\n", 1, 1},
      {"new code", true, "ABCD\n", 0, 2},
      {"empty line", true, "\n", 1, 1},
      {"end of input", true, "", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.requests().Clear();
    server_.knobs().Clear();
    server_.knobs().Lapse("/cgi-bin/rosary0908_get_plant_info_self", 1);
    std::vector<std::string> args = {"--number", "10001", "--password", "rose", "--code", "ABCD"};
    if (c.relogin) args.push_back("--relogin");
    std::atomic<bool> stop{false};
    std::string log;
    const auto run = RunHeadlessWith(Args(args), c.input, &stop, nullptr, [&](HeadlessEnvironment& env) {
      env.inputIsTerminal = true;
      // Watches until the run signed in again or is ending, then ends it.
      env.started = [&](RunHost& host) {
        for (int i = 0; i < 3000; ++i) {
          log = host.log().Text();
          if (Contains(log, "重新登陆成功, 继续工作") || host.session().program.Ending()) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop = true;
      };
    });
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find("[提示] 警告: 登陆失败,请您从新登陆!\n"), std::string::npos) << run.err;
    EXPECT_EQ(server_.requests().CountTo("/login"), c.logins);
    const std::string picture = (home_.Path() / "验证码.bmp").string();
    const bool asked = c.relogin;
    EXPECT_EQ(Contains(run.out, "]-验证码图片: " + picture + "\n"), asked) << run.out;
    EXPECT_EQ(Contains(run.err, "验证码: "), asked) << run.err;
    EXPECT_EQ(Contains(run.out, "]-重新登陆成功, 继续工作\n"), c.exitCode == 0) << run.out;
  }
}

// Headless mode runs the window's timers: a timed 关闭软件 at 23:05 on the run's clock ends the
// run (not at 23:04:59), with an option changed just before written to the settings file.
TEST_F(HeadlessTest, ATimedCloseEndsTheRunWithTheSettingsWritten) {
  ManualClock clock(LocalTime{2024, 5, 1, 23, 4, 58});
  bool tickedAt230459 = false, runningAt230459 = false;
  const auto began = std::chrono::steady_clock::now();
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--idle", "--run-for",
            "60"}),
      {}, nullptr, nullptr, [&](HeadlessEnvironment& env) {
        env.clock = &clock;
        env.started = [&](RunHost& host) {
          WindowState& window = host.window();
          window.SetChecked(kTimedOperationBox, true);
          window.SetIndex(kTimedOperationChoice, 3);  // 关闭软件
          window.SetText(kTimedOperationHour, "23");
          window.SetText(kTimedOperationMinute, "5");
          window.SetText(kFriendIntervalEdit, "45");
          host.Dispatch({std::string(kFriendIntervalEdit), ControlEvent::TextChanged});
          clock.Advance(1000ms);  // 23:04:59, the clock's first tick
          tickedAt230459 =
              WaitForWindow(window, [&] { return window.Text(kRunTimeLabel) == "1 秒"; });
          runningAt230459 = !host.session().program.Ending();
          clock.Advance(1000ms);  // 23:05:00
        };
      });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(tickedAt230459);
  EXPECT_TRUE(runningAt230459);
  EXPECT_LT(std::chrono::steady_clock::now() - began, 30s) << "ended by --run-for, not on time";
  EXPECT_NE(testing::ReadFileBytes(home_.Path() / "配置信息.Ini").find("时间_好友间隔=45\n"),
            std::string::npos);
}

// --run-for ends the run although a refresh still waits on a slow answer: after the grace,
// the process is ended (the request abandoned).
TEST_F(HeadlessTest, RunForEndsWithinTheGraceWhileATaskWaitsOnTheServer) {
  constexpr const char* kProfilePath = "/cgi-bin/rosary0909_get_init_first_self";
  std::chrono::steady_clock::time_point runEnds, processEnded;
  std::optional<int> endCode;
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--idle", "--run-for",
            "0"}),
      {}, nullptr, nullptr, [&](HeadlessEnvironment& env) {
        env.started = [&](RunHost& host) {
          server_.knobs().Delay(3000ms, kProfilePath);
          host.Dispatch({std::string(kRefreshOwnButton), ControlEvent::Clicked});
          for (int i = 0; i < 1000 && server_.requests().CountTo(kProfilePath) < 2; ++i) {
            std::this_thread::sleep_for(10ms);
          }
          EXPECT_EQ(server_.requests().CountTo(kProfilePath), 2u) << "the refresh is on the way";
          runEnds = std::chrono::steady_clock::now();
        };
        env.endProcess = [&](int exitCode) {
          processEnded = std::chrono::steady_clock::now();
          endCode = exitCode;
        };
      });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(endCode, 0) << "the process is ended while the request still waits";
  EXPECT_LT(processEnded - runEnds, 2500ms);
}

// --run-for ends a sweep that is under way after the friend it is fetching: the sweep sees
// the program ending, so nothing is left running and the run ends without being cut short.
TEST_F(HeadlessTest, RunForEndsASweepAfterTheFriendBeingFetched) {
  constexpr const char* kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";
  test::GardenWorld garden(server_);
  garden.Player(10001);
  ASSERT_TRUE(server_.world().SetPassword(10001, "rose"));
  for (std::int64_t n = 0; n < 5; ++n) {
    garden.Player(20002 + n, "友" + std::to_string(n));
    garden.Befriend(10001, 20002 + n);
  }
  server_.knobs().Delay(500ms, kFriendGardenPath);
  // One garden at a time: the friend being fetched is the only garden asked for.
  testing::WriteFileBytes(home_.Path() / "配置信息.Ini", "[软件设置]\n好友_预读数量=1\n");
  bool cutShort = false;
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--run-for", "0"}), {},
      nullptr, nullptr, [&](HeadlessEnvironment& env) {
        env.started = [&](RunHost&) {
          for (int i = 0; i < 500 && server_.requests().CountTo(kFriendGardenPath) == 0; ++i) {
            std::this_thread::sleep_for(10ms);
          }
        };
        env.endProcess = [&](int) { cutShort = true; };
      });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(cutShort) << "the sweep ended by itself";
  EXPECT_EQ(server_.requests().CountTo(kFriendGardenPath), 1u);
  EXPECT_EQ(run.out.find("扫描好友完毕"), std::string::npos) << run.out;
}

// Headless mode has no status bar: its totals are the last line of the log, as the window
// would show them after the harvest of the own ripe crop and a steal from a friend's.
TEST_F(HeadlessTest, TheStatusBarTotalsAreTheLastLogLine) {
  constexpr const char* kStealPath = "/cgi-bin/rosary0904_steal";
  test::GardenWorld garden(server_);
  garden.Player(10001);
  ASSERT_TRUE(server_.world().SetPassword(10001, "rose"));
  garden.Player(20002, "阿花");
  garden.Befriend(10001, 20002);
  garden.Ripe(10001, 1, 216);
  garden.Ripe(20002, 1, 216);
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--run-for", "0"}), {},
      nullptr, nullptr, [&](HeadlessEnvironment& env) {
        env.started = [&](RunHost&) {
          for (int i = 0; i < 500 && server_.requests().CountTo(kStealPath) == 0; ++i) {
            std::this_thread::sleep_for(10ms);
          }
        };
      });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(server_.requests().CountTo(kStealPath), 1u) << run.out;
  const std::size_t lastLine = run.out.rfind("]-", run.out.size() - 2);
  ASSERT_NE(lastLine, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(lastLine),
            "]-状态信息: 收获数量 20 收获总价 120 偷取数量 2 偷取总价 12 整体收入 132 "
            "获取经验 26 获取魅力 1\n")
      << run.out;
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// A run records its statistics in the data folder; --stats prints them and touches nothing
// else (no server, no login).
TEST_F(HeadlessTest, RunStatisticsAreKeptAndPrintedWithStats) {
  const auto none = RunHeadlessWith({"--headless", "--stats", "--home", home_.Path().string()});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.err, "floravin: 还没有统计数据: " + (home_.Path() / "statistics.sqlite").string() +
                          "\n");

  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--run-for", "0"}));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(home_.Path() / "statistics.sqlite"));

  const auto stats = RunHeadlessWith({"--headless", "--stats", "--home", home_.Path().string()});
  EXPECT_EQ(stats.exitCode, 0) << stats.err;
  EXPECT_EQ(stats.err, "");
  // The profile load of the start-up read the new player's 1000 gold.
  EXPECT_TRUE(stats.out.starts_with("本次运行 (第 1 次):\n")) << stats.out;
  EXPECT_NE(stats.out.find("  金币: 1000 -> "), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("\n每小时:\n  时段"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("\n所有运行合计:\n"), std::string::npos) << stats.out;
}

}  // namespace
// The friends skipped in the settings file are skipped headless too.
TEST_F(HeadlessTest, FriendsSkippedInTheSettingsFileArePassedOver) {
  constexpr const char* kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";
  test::GardenWorld garden(server_);
  garden.Player(10001);
  ASSERT_TRUE(server_.world().SetPassword(10001, "rose"));
  garden.Player(20002, "阿花");
  garden.Befriend(10001, 20002);
  garden.Player(9876543210, "大号");
  garden.Befriend(10001, 9876543210);
  testing::WriteFileBytes(home_.Path() / "配置信息.Ini", "[跳过好友]\n9876543210=真\n");
  const auto run = RunHeadlessWith(
      Args({"--number", "10001", "--password", "rose", "--code", "ABCD", "--run-for", "0"}), {},
      nullptr, nullptr, [&](HeadlessEnvironment& env) {
        env.started = [&](RunHost& host) {
          for (int i = 0; i < 500 && host.log().Text().find("扫描好友完毕") == std::string::npos;
               ++i) {
            std::this_thread::sleep_for(10ms);
          }
        };
      });
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("]-跳过好友 大号 (9876543210)\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("]-扫描好友完毕,共扫描: 2 个好友!\n"), std::string::npos) << run.out;
  const auto fetched = server_.requests().To(kFriendGardenPath);
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_TRUE(fetched[0].body.ends_with("frienduin=20002")) << fetched[0].body;
}

}  // namespace floravin
