/*
 * Builds everything a run needs in one pass, each step resting on the one before: folder, settings
 * file, trace, addresses, then the local server if no address was chosen. Failures that make a run
 * impossible return nothing and fill error, while lesser ones are collected in the setup's
 * problems and the run goes on. The demo differs in what it asks of the local server and in
 * skipping the stored addresses.
 */
#include "program/program_setup.h"

#include <random>

#include "log/diagnostic_trace.h"

namespace floravin {
namespace {

// The alphabet leaves out l, o, I, O, 0 and 1, which are easily mistaken for one another. The
// distribution includes both ends, hence size() - 1: with 56 characters it picks 0 to 55.
std::string FreshPassword() {
  static constexpr std::string_view kAlphabet =
      "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string password;
  for (int i = 0; i < 16; ++i) password += kAlphabet[pick(device)];
  return password;
}

}  // namespace

AddressChoice ChooseServiceAddresses(const ProgramOptions& options,
                                     const StoredServiceAddresses& stored) {
  AddressChoice choice;
  // With --server the stored entries are not used at all, so their problems are not reported
  // either. If neither source gives addresses, the choice stays empty and the caller starts a
  // local server.
  if (options.server) {
    choice.addresses = ServiceAddresses::AllAt(*options.server);
  } else {
    choice.problems = stored.problems;
    if (stored.addresses) choice.addresses = *stored.addresses;
  }
  return choice;
}

std::optional<ProgramSetup> SetUpProgram(const ProgramOptions& options,
                                         const EmbeddedServerStarter& startServer,
                                         std::string& error,
                                         const EnvironmentLookup& environment) {
  ProgramSetup setup;
  const auto folder = ResolveDataFolder(options.home, environment);
  if (!folder) {
    error = "no data folder: neither XDG_DATA_HOME nor a home folder is known; give --home DIR";
    return std::nullopt;
  }
  if (!EnsureDataFolder(*folder, error)) return std::nullopt;
  setup.folder = *folder;
  setup.settings = std::make_unique<SettingsFile>(setup.folder);
  // A write that a kill or a crash cut short leaves its temporary file behind.
  RemoveLeftoverTemporaries(setup.settings->Path());
  if (options.trace) {
    const auto traceFile = setup.folder / DiagnosticTrace::kFileName;
    if (!ProgramTrace().Enable(traceFile)) {
      setup.problems.push_back("诊断跟踪文件无法打开: " + traceFile.string());
    }
  } else {
    EnableTraceFromSettings(*setup.settings);
  }

  EmbeddedServerRequest request;
  // Stays empty for the demo, which therefore always reaches the local server below.
  std::optional<ServiceAddresses> chosen;
  if (options.demo) {
    setup.demo = DemoLogin{std::to_string(kDemoNumber), FreshPassword(), std::string(kDemoCode)};
    request.worldFile = FileInFolder(setup.folder, kDemoWorldFileName);
    // The demo account is supplied in the request, so no registration at login is needed; an
    // ordinary local world has no such account and registers players as they log in.
    request.registerOnLogin = false;
    request.fixedCode = setup.demo->code;
    request.account = EmbeddedServerRequest::Account{kDemoNumber, setup.demo->password,
                                                     std::string(kDemoNickname)};
  } else {
    AddressChoice choice = ChooseServiceAddresses(options, ReadServiceAddresses(*setup.settings));
    for (const std::string& problem : choice.problems) {
      setup.problems.push_back(setup.settings->Path().string() + ": " + problem);
    }
    chosen = choice.addresses;
    request.worldFile = FileInFolder(setup.folder, kWorldFileName);
    request.registerOnLogin = true;
  }

  if (chosen) {
    setup.addresses = *chosen;
  } else {
    if (!startServer) {
      error = "no game server given and no local server to start";
      return std::nullopt;
    }
    std::string serverError;
    setup.server = startServer(request, serverError);
    if (!setup.server) {
      error = "the local game server could not start: " + serverError;
      return std::nullopt;
    }
    setup.addresses = ServiceAddresses::AllAt(setup.server->BaseUrl());
    setup.notes.push_back("本地游戏服务器: " + setup.server->BaseUrl() + " (世界文件 " +
                          request.worldFile.string() + ")");
  }
  // Applied last, so a flag for one service overrides whichever base was chosen. With --server A
  // and --login-server B, login goes to B and the others stay at A.
  if (options.loginServer) setup.addresses.login = *options.loginServer;
  if (options.gameServer) setup.addresses.game = *options.gameServer;
  return setup;
}

}  // namespace floravin
