// floravin-headless: the program without a window and without a GUI toolkit. It links the
// core, the headless run and the built-in server only; `floravin --headless ...` execs it.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "login/password_store.h"
#include "program/command_line.h"
#include "program/headless_program.h"
#include "server/in_process_server.h"

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> watchingStop{false};

// Once signed in, a run ends cleanly on a stop request; before that it may be waiting for
// the network or for typed input, so the process ends at once (no settings write is waiting
// then: the only one before, blanking an old plain password, is flushed at once).
void RequestStop(int) {
  if (watchingStop.load()) {
    stopRequested.store(true);
  } else {
    _exit(130);
  }
}

// Ends the process at once: what must be kept is already on disk (the run flushes the
// settings file before it calls it), so only the standard streams are flushed.
[[noreturn]] void EndProcessNow(int exitCode) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Run by its own name, the mode goes without saying; --headless is still taken.
  const auto parsed = floravin::ParseCommandLine(args);
  if (!parsed.error.empty()) {
    std::cerr << "floravin: " << parsed.error << "\n(floravin --help lists the options)\n";
    return 2;
  }
  if (parsed.options.help) {
    std::cout << floravin::HelpText();
    return 0;
  }
  floravin::ProgramOptions options = parsed.options;
  options.headless = true;
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  const auto passwords = floravin::MakeDesktopPasswordStore();
  floravin::HeadlessEnvironment environment{
      .in = std::cin,
      .out = std::cout,
      .err = std::cerr,
      .startServer = floravin::server::StartInProcessServer,
      .stopRequested = &stopRequested,
      .watchingStop = &watchingStop,
      .inputIsTerminal = isatty(STDIN_FILENO) == 1,
      .endProcess = EndProcessNow,
      .passwords = passwords.get(),
      .started = nullptr,
  };
  return floravin::RunHeadless(options, environment);
}
