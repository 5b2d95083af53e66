/*
 * Turns the argument list into ProgramOptions by two tables, one of options with a checked value
 * and one of plain flags, whose entries write straight into the options being filled. One reading
 * loop serves two callers: ParseCommandLine reads strictly and reports the first problem, while
 * WantsNoDisplay reads leniently and looks only at the flags it needs. Rules that concern several
 * options at once are checked after the loop, so the order of arguments does not matter to them.
 */
#include "program/command_line.h"

#include <functional>
#include <map>
#include <string_view>

#include "base/service_addresses.h"

namespace floravin {
namespace {

// Accepts ASCII digits only and refuses empty text, signs and spaces. The callers add their own
// length limits.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Sets an option from its value; returns an error, or nothing when the value is good.
using Setter = std::function<std::string(const std::string&)>;

// The options that take a value, each with the setter that checks it and stores it in o.
std::map<std::string, Setter, std::less<>> ValuedOptions(ProgramOptions& o) {
  // Makes the setter for one address option. The setter outlives this call but refers to the field
  // inside o, and name points at a string literal, so both stay valid while o does.
  const auto address = [](std::optional<std::string>& target, const char* name) -> Setter {
    return [&target, name](const std::string& value) -> std::string {
      // The normalised form is what gets stored, not the typed text. A refused address leaves the
      // target as it was.
      auto normalised = NormalisedServiceAddress(value);
      if (!normalised) {
        return std::string(name) + " needs an http:// or https:// address, e.g. " +
               "http://127.0.0.1:8080 (got \"" + value + "\")";
      }
      target = *normalised;
      return {};
    };
  };
  // These setters hold references into o, so the map must not outlive it.
  return {
      {"--home",
       [&](const std::string& v) -> std::string {
         if (v.empty()) return "--home needs a folder";
         o.home = v;
         return {};
       }},
      {"--server", address(o.server, "--server")},
      {"--login-server", address(o.loginServer, "--login-server")},
      {"--game-server", address(o.gameServer, "--game-server")},
      {"--number",
       [&](const std::string& v) -> std::string {
         if (!IsAccountNumber(v)) return "--number needs a QQ number (1 to 10 digits)";
         o.number = v;
         return {};
       }},
      {"--password",
       [&](const std::string& v) -> std::string {
         // Empty text is accepted here: "--password=" gives a password that is set but empty,
         // which differs from leaving the option out.
         o.password = v;
         return {};
       }},
      {"--code",
       [&](const std::string& v) -> std::string {
         if (v.empty()) return "--code needs the verification code";
         o.code = v;
         return {};
       }},
      {"--run-for",
       [&](const std::string& v) -> std::string {
         // Nine digits at most, so the largest value is 999999999 and std::stoll cannot overflow.
         // The digit check also refuses "-5" and empty text, on which std::stoll would misread or
         // throw; 0 is accepted.
         if (!AllDigits(v) || v.size() > 9)
           return "--run-for needs whole seconds, e.g. --run-for 60";
         o.runForSeconds = std::stoll(v);
         return {};
       }},
  };
}

// The options that are on or off, each with the option it turns on.
std::map<std::string, bool*, std::less<>> FlagOptions(ProgramOptions& o) {
  // The pointers lead into o and share its lifetime. "-h" is the one short name and sets the same
  // field as "--help".
  return {
      {"--help", &o.help}, {"-h", &o.help},   {"--headless", &o.headless},
      {"--demo", &o.demo}, {"--idle", &o.idle},     {"--trace", &o.trace},
      {"--stats", &o.stats}, {"--relogin", &o.relogin},
  };
}

// Reads the arguments into parsed.options. Strict: stops at the first argument it cannot
// use, with the reason in parsed.error. Lenient: passes over such arguments (unknown
// options, bad values) and reads on, so that what is known is found wherever it stands.
ParsedCommandLine ReadArguments(const std::vector<std::string>& args, bool lenient) {
  // Declared before the two tables because they point into parsed.options. It must stay in place
  // while they are in use.
  ParsedCommandLine parsed;
  const auto valued = ValuedOptions(parsed.options);
  const auto flags = FlagOptions(parsed.options);

  // Records the first problem; true when reading stops there.
  const auto fail = [&](std::string error) {
    // Later problems do not replace the first one. In a lenient read the error may therefore be
    // filled although reading went on to the end.
    if (parsed.error.empty()) parsed.error = std::move(error);
    return !lenient;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> value;
    // Only the first "=" splits, so "--password=a=b" gives the value "a=b", and "--home=" gives an
    // empty value rather than none. Names with a single dash are not split: "-h=1" stays whole and
    // ends up as an unknown option. The value is copied out before the name is cut short.
    if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (auto flag = flags.find(name); flag != flags.end()) {
      // A flag given a value is not turned on, so "--headless=1" leaves headless false in a
      // lenient read.
      if (value) {
        if (fail(name + " takes no value")) return parsed;
        continue;
      }
      *flag->second = true;
      continue;
    }
    auto option = valued.find(name);
    // Stray words without a dash land here too. Skipping takes one argument only, so in a lenient
    // read of "-platform offscreen" both words are passed over in turn, each as an unknown option.
    if (option == valued.end()) {
      if (fail("unknown option " + args[i])) return parsed;
      continue;
    }
    if (!value) {
      // Returns in both modes, as no arguments are left to read.
      if (i + 1 >= args.size()) {
        fail(name + " needs a value");
        return parsed;
      }
      // The next argument is this option's value, whatever it looks like.
      value = args[++i];
    }
    // The value has been consumed even when its setter refuses it. In a lenient read of "--number
    // -h" the "-h" is thus dropped as a bad number and does not ask for help.
    if (std::string error = option->second(*value); !error.empty()) {
      if (fail(std::move(error))) return parsed;
    }
  }
  return parsed;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed = ReadArguments(args, /*lenient=*/false);
  // A reading error takes precedence, since the options may be only partly filled at that point.
  if (!parsed.error.empty()) return parsed;
  const ProgramOptions& o = parsed.options;
  // Tests whether the options were given, not what they hold, so even an empty "--password="
  // conflicts with --demo. Others, such as --home and --run-for, may be combined with it.
  if (o.demo && (o.server || o.loginServer || o.gameServer || o.number || o.password || o.code)) {
    parsed.error =
        "--demo signs in to the built-in server with its own account: leave out --server, "
        "--login-server, --game-server, --number, --password and --code";
  }
  return parsed;
}

// Checks the form only: leading zeros pass, and 11 digits such as "12345678901" are refused. The
// number stays text, so no range of an integer type matters.
bool IsAccountNumber(std::string_view text) { return AllDigits(text) && text.size() <= 10; }

// The error is dropped here: "--headless --bogus" still answers true, and reporting the bad option
// is left to ParseCommandLine.
bool WantsNoDisplay(const std::vector<std::string>& args) {
  // Read as the options are read, so that an option's value ("--password -h") is never
  // taken for a flag; Qt's own options, not known here yet, are passed over.
  const ProgramOptions options = ReadArguments(args, /*lenient=*/true).options;
  return options.headless || options.help;
}

// A raw string, printed exactly as it stands, including the backslash that continues the last
// example. Option names, limits and defaults are repeated here by hand, so a change in the tables
// above needs a change here.
std::string HelpText() {
  return R"(Usage: floravin [OPTIONS]

Floravin plays the rose-garden game QQ玫瑰小镇 for you. Without options it opens the login
window; after signing in, the main window loads your garden, and work starts when you press
开始工作.

Where it talks to:
  --server URL         every service (web login, game calls, avatars, game page) at URL,
                       e.g. http://127.0.0.1:8080 (floravin-server serves them all)
  --login-server URL   the web login only (overrides --server for it)
  --game-server URL    the game calls only (overrides --server for them)
  Without these the settings file's [服务器] section decides; without that, the program
  starts its own local game server on 127.0.0.1, keeping its world in the data folder;
  a number it has never seen becomes a new player at the first login.

  --home DIR           data folder: settings file 配置信息.Ini, skin SkinH.She, banners,
                       the local server's world. Default: $XDG_DATA_HOME/floravin, or
                       ~/.local/share/floravin. Created when missing.
  --demo               start the built-in server with a demo account and sign in to it
                       without typing anything (the window mode fills in the login boxes)
  --trace              write a diagnostic trace for fault reports (server answers the
                       program could not use) to floravin-trace.log in the data folder;
                       also switched on by 跟踪=真 in section [诊断] of the settings file
  --stats              show the run statistics kept in the data folder (gold and experience
                       over time, harvests and steals per hour, the totals) and nothing
                       else; with --headless they are printed instead
  --help               show this text

  In the window mode --number, --password and --code fill in the login boxes.

Headless mode (no window; for servers, scripts and trying things out):
  --headless           run without a window: every activity-log line goes to standard
                       output as it is written; message boxes go to standard error; a
                       question takes its default answer (yes)
  --number N           QQ number (asked on standard input when left out)
  --password P         password (asked on standard input when left out; note that a
                       password on the command line is visible to other users of the
                       machine in the process list)
  --code C             verification code; without it the picture is saved in the data
                       folder, its path printed, and the code read from standard input
  --run-for SECONDS    end after SECONDS (exit code 0); without it, run until stopped
                       (Ctrl+C or SIGTERM)
  --idle               sign in and load everything, but do not start work
  --relogin            when the login lapses during the run and standard input is a
                       terminal: save a new verification picture, print its path and read
                       the code to sign in again (an empty line or end of input ends the
                       run with exit code 1, as it does without --relogin)

  After signing in, headless mode runs the same start-up as the main window (plants,
  shop, settings, profile, garden, friends) and then starts work as the 开始工作 button
  does, unless --idle.

Exit codes: 0 done; 1 the login was refused or the program ended on an error;
2 a wrong command line or a data folder or server that could not be set up.

Examples:
  floravin --headless --demo --run-for 30
  floravin-server --fixed-code ABCD --register-on-login &
  floravin --headless --server http://127.0.0.1:PORT --number 10001 --password rose \
           --code ABCD --run-for 60
)";
}

}  // namespace floravin
