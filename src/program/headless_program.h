#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>

#include "base/clock.h"
#include "program/command_line.h"
#include "program/data_folder.h"
#include "base/embedded_server.h"
#include "login/password_store.h"
#include "handlers/run_host.h"

namespace floravin {

// What a headless run needs from outside besides its options.
struct HeadlessEnvironment {
  std::istream& in;   // answers: number, password, verification code
  std::ostream& out;  // the activity log, line by line, and the picture's path
  std::ostream& err;  // message boxes, prompts and problems
  EmbeddedServerStarter startServer;
  EnvironmentLookup environment = ProcessEnvironment;
  const Clock* clock = nullptr;  // null: the system clock
  // Set from outside (a signal) to end the run as --run-for would.
  const std::atomic<bool>* stopRequested = nullptr;
  // Set by the run while it watches stopRequested (once signed in). Before that it may be
  // blocked on the network or on standard input, and a stop request should end the process.
  std::atomic<bool>* watchingStop = nullptr;
  // Whether `in` is a terminal: the password is then read without echo.
  bool inputIsTerminal = false;
  // Called when the run is over but some work is still waiting on the network: ends the
  // process at once with the exit code (after flushing the standard streams; the settings
  // file and the log are written out before). Null: wait for that work instead.
  std::function<void(int exitCode)> endProcess;
  // Where a password that an older version left in the settings file in the clear is moved
  // to (the desktop's keyring). Null: no store; the password is still blanked in the file.
  PasswordStore* passwords = nullptr;
  // Called on the run's thread once the start-up has ended and work has started (unless
  // --idle), before the run waits for its end (tests: a look at the session, or a hand on it).
  std::function<void(RunHost&)> started;
};

// floravin --headless: the same core as the window, without one. Sets up the data folder
// and the servers, signs in (number, password and code from the options, else asked on
// `in`; the verification picture is saved in the data folder for the user to read), runs
// the main window's start-up sequence with the main window's timers (keep-alive, tracker,
// clock; the work timers once working), starts work unless --idle, and then runs for
// --run-for seconds (or until stopped, or until the program ends itself). Every log line
// goes to `out` as it is written; every message box to `err`; questions take their
// default answer. Returns the exit code: 0 done, 1 login refused or the program ended on an
// error, 2 a setup problem. Each run's statistics are kept in the data folder
// (log/run_statistics.h).
// With --stats it only prints the run statistics of the data folder (StatisticsReport) to
// `out`: 0, or 1 when there are none or they cannot be read.
int RunHeadless(const ProgramOptions& options, HeadlessEnvironment& environment);

}  // namespace floravin
