/*
 * Checks how command-line flags, the settings file and the data folder become a ready program
 * setup: which service addresses apply, whether a local server is started, and what is reported
 * when the start fails. Options parses the flags, SetUpProgram receives them with a fake starter
 * and an empty environment, and the tests compare the returned setup with the request the starter
 * recorded. Folders are temporary and belong to one test, but the trace is shared by the whole
 * process, so the test that enables it also disables it.
 */
#include "program/program_setup.h"

#include <gtest/gtest.h>

#include <map>

#include "log/diagnostic_trace.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::TempFolder;

class FakeServer final : public EmbeddedServer {
 public:
  // Fixed, so a test can recognise an address that came from the local server; nothing here
  // listens on it.
  std::string BaseUrl() const override { return "http://127.0.0.1:4711"; }
  void WelcomeNewPlayer(const std::string& number, const std::string& password) override {
    welcomed.emplace_back(number, password);
  }
  std::vector<std::pair<std::string, std::string>> welcomed;
};

// Records what the program asked of the local server.
struct StarterRecord {
  int starts = 0;
  // Holds the latest request only; a second start overwrites it.
  EmbeddedServerRequest request;
  bool fail = false;

  // The returned function holds a pointer to this record, so the record must outlive it and stay
  // where it is.
  EmbeddedServerStarter Starter() {
    return [this](const EmbeddedServerRequest& r, std::string& error)
               -> std::unique_ptr<EmbeddedServer> {
      // Counted and recorded before the failure check, so a start that fails leaves its trace here
      // too.
      ++starts;
      request = r;
      if (fail) {
        error = "port in use";
        return nullptr;
      }
      return std::make_unique<FakeServer>();
    };
  }
};

EnvironmentLookup NoEnvironment() {
  return [](const std::string&) -> std::optional<std::string> { return std::nullopt; };
}

ProgramOptions Options(const std::vector<std::string>& args) {
  auto parsed = ParseCommandLine(args);
  // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void. A bad
  // flag fails the test but still hands back the options.
  EXPECT_EQ(parsed.error, "");
  return parsed.options;
}

TEST(ServiceAddressChoice, FlagsComeBeforeTheSettingsFile) {
  // Four different addresses, so one put into the wrong service's field would show up in the
  // comparison.
  const ServiceAddresses stored{"http://sl", "http://sg", "http://sa", "http://sp"};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::optional<ServiceAddresses> settings;
    // No value means that nothing was configured, the case in which SetUpProgram turns to the
    // local server.
    std::optional<ServiceAddresses> expected;
  };
  const Case cases[] = {
      {"nothing anywhere: the program serves itself", {}, std::nullopt, std::nullopt},
      {"settings only", {}, stored, stored},
      {"--server beats the settings", {"--server", "http://f"}, stored,
       ServiceAddresses::AllAt("http://f")},
      {"--server alone", {"--server", "http://f"}, std::nullopt,
       ServiceAddresses::AllAt("http://f")},
  };
  for (const Case& c : cases) {
    StoredServiceAddresses fromFile;
    fromFile.addresses = c.settings;
    EXPECT_EQ(ChooseServiceAddresses(Options(c.args), fromFile).addresses, c.expected) << c.what;
  }
}

TEST(ProgramSetup, StartsTheLocalServerWhenNothingIsConfigured) {
  TempFolder temp;
  StarterRecord starter;
  std::string error;
  // The "data" subfolder does not exist yet; the setup has to create it.
  const auto setup = SetUpProgram(Options({"--home", (temp.Path() / "data").string()}),
                                  starter.Starter(), error, NoEnvironment());
  ASSERT_TRUE(setup) << error;
  EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "data"));
  EXPECT_EQ(setup->folder, temp.Path() / "data");
  EXPECT_EQ(setup->settings->Path(), temp.Path() / "data" / "配置信息.Ini");
  EXPECT_EQ(starter.starts, 1);
  EXPECT_EQ(starter.request.worldFile, temp.Path() / "data" / "world.sqlite");
  EXPECT_TRUE(starter.request.registerOnLogin);
  // No account is prepared in advance: with registerOnLogin set, a player comes into being at
  // login.
  EXPECT_FALSE(starter.request.account.has_value());
  EXPECT_EQ(setup->addresses, ServiceAddresses::AllAt("http://127.0.0.1:4711"));
  EXPECT_FALSE(setup->demo.has_value());
  // Logins go by the local server first, which welcomes a new player with the password.
  auto beforeLogin = setup->BeforeLogin();
  // What BeforeLogin returns can be empty, as it is when no local server runs, so it is checked
  // before the call.
  ASSERT_TRUE(beforeLogin);
  beforeLogin("10001", "rose");
  // The cast holds because the starter creates no other kind of server.
  const auto& server = static_cast<const FakeServer&>(*setup->server);
  EXPECT_EQ(server.welcomed, (std::vector<std::pair<std::string, std::string>>{{"10001", "rose"}}));
}

TEST(ProgramSetup, RemovesWhatACutShortSettingsWriteLeftAndNothingElse) {
  TempFolder temp;
  testing::WriteFileBytes(temp.Path() / "配置信息.Ini", "[软件设置]\na=1\n");
  // Same name pattern as the file below, a dot, the settings file's name and a suffix, but with a
  // six-character random-looking suffix and content cut off after "a=". This one must go, while
  // the "bak" file, which a user could have made, must stay.
  testing::WriteFileBytes(temp.Path() / ".配置信息.Ini.Qx7b2K", "[软件设置]\na=");
  testing::WriteFileBytes(temp.Path() / ".配置信息.Ini.bak", "mine");
  StarterRecord starter;
  std::string error;
  const auto setup = SetUpProgram(Options({"--home", temp.Path().string()}), starter.Starter(),
                                  error, NoEnvironment());
  ASSERT_TRUE(setup) << error;
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / ".配置信息.Ini.Qx7b2K"));
  EXPECT_EQ(testing::ReadFileBytes(temp.Path() / ".配置信息.Ini.bak"), "mine");
  EXPECT_EQ(testing::ReadFileBytes(temp.Path() / "配置信息.Ini"), "[软件设置]\na=1\n");
}

TEST(ProgramSetup, TheSettingsFilesServerSectionAvoidsTheLocalServer) {
  TempFolder temp;
  SettingsFile(temp.Path()).Write("服务器", "游戏地址", "http://10.0.0.5:8080/");
  // Not a usable address, so it is to be skipped and reported without spoiling the valid entry
  // above.
  SettingsFile(temp.Path()).Write("服务器", "头像地址", "not an address");
  StarterRecord starter;
  std::string error;
  const auto setup = SetUpProgram(Options({"--home", temp.Path().string()}), starter.Starter(),
                                  error, NoEnvironment());
  ASSERT_TRUE(setup) << error;
  EXPECT_EQ(starter.starts, 0);
  EXPECT_FALSE(setup->BeforeLogin());
  // The game entry alone fills all the services, and its trailing slash is dropped.
  EXPECT_EQ(setup->addresses, ServiceAddresses::AllAt("http://10.0.0.5:8080"));
  // The ignored entry is passed on for the user.
  ASSERT_EQ(setup->problems.size(), 1u);
  EXPECT_NE(setup->problems[0].find("头像地址"), std::string::npos) << setup->problems[0];
  EXPECT_TRUE(setup->notes.empty());
}

TEST(ProgramSetup, LoginAndGameFlagsOverrideTheirServiceOnly) {
  TempFolder temp;
  SettingsFile(temp.Path()).Write("服务器", "游戏地址", "http://stored");
  StarterRecord starter;
  std::string error;
  auto setup = SetUpProgram(Options({"--home", temp.Path().string(), "--login-server",
                                     "http://login"}),
                            starter.Starter(), error, NoEnvironment());
  ASSERT_TRUE(setup) << error;
  // The login flag replaces the first field only; the stored game address still supplies the other
  // three.
  EXPECT_EQ(setup->addresses,
            (ServiceAddresses{"http://login", "http://stored", "http://stored", "http://stored"}));

  // Without a base address the local server serves whatever no flag names.
  TempFolder bare;
  setup = SetUpProgram(Options({"--home", bare.Path().string(), "--game-server", "http://game"}),
                       starter.Starter(), error, NoEnvironment());
  ASSERT_TRUE(setup) << error;
  // One in total: the first setup had an address for everything and started nothing, so this start
  // belongs to the second.
  EXPECT_EQ(starter.starts, 1);
  EXPECT_EQ(setup->addresses.game, "http://game");
  EXPECT_EQ(setup->addresses.login, "http://127.0.0.1:4711");
  EXPECT_EQ(setup->addresses.avatar, "http://127.0.0.1:4711");
}

TEST(ProgramSetup, DemoServesItsOwnWorldWithAFreshPassword) {
  TempFolder temp;
  SettingsFile(temp.Path()).Write("服务器", "游戏地址", "http://stored");
  StarterRecord starter;
  std::string error;
  const auto first = SetUpProgram(Options({"--home", temp.Path().string(), "--demo"}),
                                  starter.Starter(), error, NoEnvironment());
  ASSERT_TRUE(first) << error;
  // The demo never goes to a configured server.
  EXPECT_EQ(starter.starts, 1);
  EXPECT_EQ(first->addresses, ServiceAddresses::AllAt("http://127.0.0.1:4711"));
  // A file of its own, apart from the world.sqlite of a normal start, so the demo does not touch a
  // player's world.
  EXPECT_EQ(starter.request.worldFile, temp.Path() / "demo-world.sqlite");
  ASSERT_TRUE(first->demo.has_value());
  ASSERT_TRUE(starter.request.account.has_value());
  // The request carries the number as an integer and the demo login as text, hence the conversion.
  // Number, password and code must agree on both sides, or the demo login would be turned down.
  EXPECT_EQ(std::to_string(starter.request.account->number), first->demo->number);
  EXPECT_EQ(starter.request.account->password, first->demo->password);
  EXPECT_EQ(starter.request.fixedCode, first->demo->code);
  EXPECT_EQ(first->demo->password.size(), 16u);

  const auto second = SetUpProgram(Options({"--home", temp.Path().string(), "--demo"}),
                                   starter.Starter(), error, NoEnvironment());
  ASSERT_TRUE(second) << error;
  // Same folder and flags as the first run, so the difference can only come from a password made
  // anew at each setup.
  EXPECT_NE(second->demo->password, first->demo->password);
}

TEST(ProgramSetup, ReportsWhatStopsTheStart) {
  TempFolder temp;
  StarterRecord starter;
  starter.fail = true;
  std::string error;
  EXPECT_FALSE(SetUpProgram(Options({"--home", temp.Path().string()}), starter.Starter(), error,
                            NoEnvironment()));
  EXPECT_NE(error.find("port in use"), std::string::npos) << error;

  // A regular file stands where the data folder should be, so no folder can be made there.
  testing::WriteFileBytes(temp.Path() / "file", "x");
  // Cleared so that the text checked below must come from the second call. The starter is still
  // set to fail, yet the folder has to be the problem named.
  error.clear();
  EXPECT_FALSE(SetUpProgram(Options({"--home", (temp.Path() / "file").string()}),
                            starter.Starter(), error, NoEnvironment()));
  EXPECT_NE(error.find("data folder"), std::string::npos) << error;
}


TEST(ProgramSetup, TheTraceIsSwitchedOnByTheFlagOrTheSettingsFile) {
  // Each pass uses one of the two switches alone, in a new folder, so neither can hide a failure
  // of the other.
  for (const bool byFlag : {true, false}) {
    TempFolder temp;
    if (!byFlag) SettingsFile(temp.Path()).Write("诊断", "跟踪", "真");
    std::vector<std::string> args{"--home", temp.Path().string()};
    if (byFlag) args.push_back("--trace");
    StarterRecord starter;
    std::string error;
    const auto setup = SetUpProgram(Options(args), starter.Starter(), error, NoEnvironment());
    ASSERT_TRUE(setup) << error;
    EXPECT_TRUE(ProgramTrace().Enabled());
    EXPECT_EQ(ProgramTrace().File(), temp.Path() / "floravin-trace.log");
    // The trace outlives the setup. Left on, it would let the next pass, or the final check that
    // it is off, see the state of this one.
    ProgramTrace().Disable();
  }
  // Neither the flag nor the settings entry this time, so the trace has to stay off.
  TempFolder temp;
  StarterRecord starter;
  std::string error;
  ASSERT_TRUE(SetUpProgram(Options({"--home", temp.Path().string()}), starter.Starter(), error,
                           NoEnvironment()));
  EXPECT_FALSE(ProgramTrace().Enabled());
}

}  // namespace
}  // namespace floravin
