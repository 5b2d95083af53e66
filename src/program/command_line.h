#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace floravin {

// What the command line asks for. The same options serve the window and headless mode.
struct ProgramOptions {
  bool help = false;
  bool headless = false;
  bool demo = false;  // the built-in server with a demo account, signed in without typing
  bool idle = false;  // headless: sign in and start up, but do not start work
  bool relogin = false;  // headless: a lapsed login asks for a new code on a terminal
  bool trace = false;  // write the diagnostic trace file in the data folder
  bool stats = false;  // the run statistics: printed (headless) or shown, then the end
  std::optional<std::string> home;         // data folder
  std::optional<std::string> server;       // every service address
  std::optional<std::string> loginServer;  // the web login only
  std::optional<std::string> gameServer;   // the game calls only
  std::optional<std::string> number;       // QQ number
  std::optional<std::string> password;
  std::optional<std::string> code;               // verification code
  std::optional<long long> runForSeconds;        // headless: end after this long
};

struct ParsedCommandLine {
  ProgramOptions options;
  std::string error;  // empty when the command line was understood
};

// Reads the arguments after the program name. Options take their value as the next
// argument or after "=" ("--home DIR", "--home=DIR"). Addresses must be http:// or https://
// addresses with a host (a trailing "/" is dropped); numbers digits only.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether text is a QQ account number: 1 to 10 digits.
bool IsAccountNumber(std::string_view text);

// Whether the arguments ask for headless mode or help (decided before a window system is
// started, so neither needs a display).
bool WantsNoDisplay(const std::vector<std::string>& args);

// The text of --help.
std::string HelpText();

}  // namespace floravin
