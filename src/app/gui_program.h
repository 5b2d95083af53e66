#pragma once

#include <functional>

#include "app/command_line.h"
#include "app/embedded_server.h"

namespace floravin {

// The program with its windows; a QApplication must exist. Sets up the data folder and the
// servers, applies the skin, shows the login window and, after a successful login, the main
// window with its start-up sequence; runs the event loop until the program ends. Returns
// the exit code. When the program ends while work still waits on the network,
// endProcess (when given) ends the process at once instead of waiting for that work.
int RunWithWindows(const ProgramOptions& options, const EmbeddedServerStarter& startServer,
                   const std::function<void(int exitCode)>& endProcess);

}  // namespace floravin
