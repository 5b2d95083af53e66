#pragma once

#include <functional>

#include "program/command_line.h"
#include "base/embedded_server.h"
#include "base/shell_opener.h"

namespace floravin {

struct WindowedEnvironment {
  EmbeddedServerStarter startServer;
  // Called when the program ends while work still waits on the network: ends the process
  // at once (after flushing). Null: wait for that work instead.
  std::function<void(int exitCode)> endProcess;
  // Opens web pages (the feedback page at exit); null: the desktop's default browser.
  ShellOpener* shell = nullptr;
  // A file descriptor that becomes readable when the process is asked to stop (SIGTERM,
  // Ctrl+C): the program then ends as if the user had ended it. -1: none.
  int stopRequests = -1;
};

// The program with its windows; a QApplication must exist. Sets up the data folder and the
// servers, applies the skin, shows the login window (its boxes filled from --number,
// --password and --code, or with the demo account) and, after a successful login, the main
// window with its start-up sequence; runs the event loop until the program ends. The
// settings file is flushed before it returns (or the process is ended). Returns the exit
// code.
int RunWithWindows(const ProgramOptions& options, const WindowedEnvironment& environment);

}  // namespace floravin
