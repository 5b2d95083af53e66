// floravin: the window program's entry. --help needs no display; --headless runs
// floravin-headless in its place; everything else opens the windows.
#include <QApplication>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "program/command_line.h"
#include "qt/window_program.h"
#include "server/in_process_server.h"

namespace {

// The window program's stop requests: a signal writes a byte, the event loop reads it.
int stopPipe[2] = {-1, -1};

void RequestWindowedStop(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(stopPipe[1], &byte, 1);
}

// Ends the process at once: what must be kept is already on disk (the program flushes the
// settings file before it calls it), so only the standard streams are flushed.
[[noreturn]] void EndProcessNow(int exitCode) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

// Headless mode is a program of its own, floravin-headless, installed beside this one: it
// runs with the same arguments in this process's place. Returns only when it cannot.
int ExecHeadless(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path headless =
      (error ? std::filesystem::path(argv[0]) : self).parent_path() / "floravin-headless";
  execv(headless.c_str(), argv);
  std::cerr << "floravin: cannot start " << headless.string() << ": " << std::strerror(errno)
            << "\n";
  return 2;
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
    return ExecHeadless(argv);
  }

  if (!HasDisplay()) {
    std::cerr << "floravin: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                 "Run it headless instead, e.g.: floravin --headless --demo --run-for 30\n";
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  QApplication app(argc, argv);
  // Qt has taken its own options (-platform, ...) out of argv; the rest are ours.
  const std::vector<std::string> ours(argv + 1, argv + argc);
  const auto parsed = floravin::ParseCommandLine(ours);
  if (!parsed.error.empty()) return Usage(parsed.error);
  // A stop request ends the program as the user would, settings written out; a second
  // signal of the same kind ends the process at once.
  if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    struct sigaction action {};
    action.sa_handler = RequestWindowedStop;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
  }
  return floravin::RunWithWindows(
      parsed.options, {.startServer = floravin::server::StartInProcessServer,
                       .endProcess = EndProcessNow,
                       .shell = nullptr,
                       .stopRequests = stopPipe[0]});
}
