// floravin: the program's entry. Headless mode and --help need no display; everything else
// opens the windows.
#include <QApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "program/command_line.h"
#include "qt/window_program.h"
#include "program/headless_program.h"
#include "qt/web_engine_setup.h"
#include "login/password_store.h"
#include "server/in_process_server.h"

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> watchingStop{false};
// The window program's stop requests: a signal writes a byte, the event loop reads it.
int stopPipe[2] = {-1, -1};

// Once signed in, headless mode ends its run cleanly on a stop request; before that it may
// be waiting for the network or for typed input, so the process ends at once (no settings
// write is waiting then: the only one before, blanking an old plain password, is flushed
// at once).
void RequestStop(int) {
  if (watchingStop.load()) {
    stopRequested.store(true);
  } else {
    _exit(130);
  }
}

void RequestWindowedStop(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
}

// SIGINT and SIGTERM go to handler, with the sigaction flags given.
void CatchStopSignals(void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// Ends the process at once: what must be kept is already on disk (the programs flush the
// settings file before they call it), so only the standard streams are flushed.
[[noreturn]] void EndProcessNow(int exitCode) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

int Usage(const std::string& error) {
  std::cerr << "floravin: " << error << "\n(floravin --help lists the options)\n";
  return 2;
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return (display && *display) || (wayland && *wayland) || (platform && *platform);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);

  if (floravin::WantsNoDisplay(args)) {
    const auto parsed = floravin::ParseCommandLine(args);
    if (!parsed.error.empty()) return Usage(parsed.error);
    if (parsed.options.help) {
      std::cout << floravin::HelpText();
      return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    CatchStopSignals(RequestStop, 0);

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
    };
    return floravin::RunHeadless(parsed.options, environment);
  }

  if (!HasDisplay()) {
    std::cerr << "floravin: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "Run it headless instead, e.g.: floravin --headless --demo --run-for 30\n";
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  floravin::PrepareWebEngine();
  QApplication app(argc, argv);
  // Qt has taken its own options (-platform, ...) out of argv; the rest are ours.
  const std::vector<std::string> ours(argv + 1, argv + argc);
  const auto parsed = floravin::ParseCommandLine(ours);
  if (!parsed.error.empty()) return Usage(parsed.error);
  // A stop request ends the program as the user would, settings written out; a second
  // signal of the same kind ends the process at once.
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    CatchStopSignals(RequestWindowedStop, SA_RESETHAND);
  }
  return floravin::RunWithWindows(
      parsed.options, {.startServer = floravin::server::StartInProcessServer,
                       .endProcess = EndProcessNow,
                       .shell = nullptr,
                       .stopRequests = stopPipe[0]});
}
