#include "app/headless_program.h"

#include <gtest/gtest.h>

#include <sstream>

#include "login/password_store.h"
#include "server/in_process_server.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

struct HeadlessRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs floravin --headless with args (after the program name) and stdin text, in-process.
HeadlessRun RunHeadlessWith(const std::vector<std::string>& args, const std::string& stdinText = {},
                            const std::atomic<bool>* stop = nullptr,
                            PasswordStore* passwords = nullptr) {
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
                                     "]-正在初始化: 我的花园\n", "]-正在初始化: 好友列表\n",
                                     "]-如果软件出现任何问题,请您登陆以下地址反馈: \n"};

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
// store and is blanked in the file, as the login window does it.
TEST_F(HeadlessTest, APlainPasswordInTheSettingsFileMovesIntoTheStore) {
  const std::string kept =
      "[软件设置]\r\n登陆_QQ号码=10002\r\n登陆_QQ密码=old secret\r\n自身_自动买种=真\r\n";
  const std::string blanked =
      "[软件设置]\r\n登陆_QQ号码=10002\r\n登陆_QQ密码=\r\n自身_自动买种=真\r\n";
  const std::string noStoreNotice = "本机没有可用的密码保管服务";
  struct Case {
    const char* what;
    bool storeAvailable;
    std::optional<KeptPassword> stored;
    bool told;
  };
  const Case cases[] = {
      {"a store: moved there, filed under the remembered number", true,
       KeptPassword{"10002", "old secret"}, false},
      {"no store: blanked all the same, and the user is told", false, std::nullopt, true},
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
    EXPECT_EQ(testing::ReadFileBytes(home_.Path() / "配置信息.Ini"), blanked);
    EXPECT_EQ(store.Contents(), c.stored);
    EXPECT_EQ(run.err.find(noStoreNotice) != std::string::npos, c.told) << run.err;
  }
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

}  // namespace
}  // namespace floravin
