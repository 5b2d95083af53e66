#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "program/command_line.h"
#include "program/data_folder.h"
#include "base/embedded_server.h"
#include "base/service_addresses.h"
#include "settings/settings_file.h"
#include "settings/server_settings.h"

namespace floravin {

// How long an ending program, window or headless, waits for work still on the network
// before the process ends anyway.
inline constexpr std::chrono::milliseconds kEndingGrace{1500};

// The account that --demo signs in with, on the built-in server only. Its password is made
// up afresh for every run and never stored anywhere but the demo world's login secret.
struct DemoLogin {
  std::string number;
  std::string password;
  std::string code;  // the fixed code of the demo server's pictures
};
inline constexpr std::int64_t kDemoNumber = 20090905;
inline constexpr std::string_view kDemoNickname = "演示花匠";
inline constexpr std::string_view kDemoCode = "ABCD";
// The local server's worlds in the data folder (the demo keeps its own).
inline constexpr std::string_view kWorldFileName = "world.sqlite";
inline constexpr std::string_view kDemoWorldFileName = "demo-world.sqlite";

// Where the services are, before a local server is started: command-line flags first
// (--server for all, then --login-server and --game-server for their one service), then the
// settings file's [服务器] section. Flags override the settings per service.
struct AddressChoice {
  std::optional<ServiceAddresses> addresses;  // nothing: the program serves itself
  std::vector<std::string> problems;          // ignored entries of the settings file
};
AddressChoice ChooseServiceAddresses(const ProgramOptions& options,
                                     const StoredServiceAddresses& stored);

// What the program runs with, whether in a window or headless.
struct ProgramSetup {
  std::filesystem::path folder;
  std::unique_ptr<SettingsFile> settings;
  ServiceAddresses addresses;
  std::unique_ptr<EmbeddedServer> server;  // when the program serves itself
  std::optional<DemoLogin> demo;
  std::vector<std::string> notes;  // for the user: the server in use
  // For the user, who should see them: settings-file entries that were ignored, a trace
  // file that could not be opened.
  std::vector<std::string> problems;

  // What to do just before a login is sent: the program's own server welcomes a new player
  // with the password typed. Null when the program talks to another server.
  std::function<void(const std::string& number, const std::string& password)> BeforeLogin()
      const {
    if (!server) return nullptr;
    return [server = server.get()](const std::string& number, const std::string& password) {
      server->WelcomeNewPlayer(number, password);
    };
  }
};

// Finds and creates the data folder, opens the settings file (removing the temporary files
// of settings writes that a kill cut short), chooses the addresses and starts the local
// server when needed (for --demo always, with the demo account). Nothing with a reason in
// error when the program cannot go on.
std::optional<ProgramSetup> SetUpProgram(const ProgramOptions& options,
                                         const EmbeddedServerStarter& startServer,
                                         std::string& error,
                                         const EnvironmentLookup& environment = ProcessEnvironment);

}  // namespace floravin
