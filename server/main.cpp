// floravin-server: the local game server as a program of its own.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/local_game_server.h"

namespace {

// Plain text, not built from the option tables or the default settings: whoever adds an option or
// changes a range or a default has to change it here as well.
constexpr std::string_view kHelp = R"(Usage: floravin-server [OPTIONS]

Serves the rose-garden game on one address: game calls under /cgi-bin/, the web login
(/getimage, /login), avatars (/cgi/svr/face/getface) and the game page (/).

Options:
  --listen ADDR:PORT     address to listen on (default 127.0.0.1:0; port 0 picks a free
                         port). The address in use is printed on standard output.
  --world FILE           SQLite file holding the world (accounts, gardens, ...); created
                         when missing. Without it the world lives in memory and is gone
                         when the server stops.
  --register-on-login    a login with an unknown account number creates the account
  --fixed-code CODE      every verification picture shows CODE instead of a random code
  --session-idle-minutes N
                         a login ends after N minutes without a game call (default 120)
  --add-account NUMBER PASSWORD NICKNAME
                         create the account in the world before serving (an existing one
                         gets the new password and nickname); PASSWORD - reads the
                         password from a line of standard input. May be given more than
                         once. Accounts made by a login with --register-on-login take
                         any password until one is set this way.
  --town                 the world has a town of thirty players who tend their own
                         gardens; every player gets them as friends at their first
                         friend list
  --help                 show this text

Test knobs (for trying the client against a misbehaving server):
  --knob-delay-ms MS     delay every answer by MS milliseconds
  --knob-busy            answer "系统内部繁忙" instead of the normal answer
  --knob-garbage         answer bytes that are not an answer at all
  --knob-drop            close the connection without answering
  --knob-server-error    answer HTTP status 500 with an HTML error page
  --knob-lapse           end the login of the request first (answered "您还没有登录")
  --knob-path PREFIX     the knobs apply only to paths starting with PREFIX
  --knob-count N         the knobs apply only to the next N such requests

Soak runs (random faults, for watching a client over a long run):
  --chaos SEED           each game call (/cgi-bin/...) meets a fault at random, drawn from
                         SEED: the busy answer, garbage, HTTP 500, a dropped connection or
                         an answer held 95 s (past the client's time limit) and then dropped.
                         Each injected fault is printed on standard output as one line
                         "chaos SECONDS fault KIND PATH". libcurl sends a request dropped on
                         a kept-alive connection once more: after a "drop" that copy is let
                         through ("chaos SECONDS resent PATH"), after a "drop-again" it is
                         dropped too ("chaos SECONDS redropped PATH").
  --chaos-rate N         faults per thousand game calls (default 40)
  --chaos-lapse-after S  the first game call S seconds after the start ends the caller's
                         login ("chaos SECONDS lapse PATH"); no faults after it

Limits for clients:
  --max-body-bytes N     the longest request body taken (default 65536); a longer one is
                         answered 413 and the connection closes, unread past the limit
  --max-connections N    open connections at most (default 1024); a new connection past
                         it closes the one that has waited longest for its client
A request head of at most 16 KiB must arrive whole within 10 s and its body within 10 s
more; a kept-alive connection may wait 30 s for its next request. Malformed requests get one
400 (431 for an over-long head) and the connection closes. Password guesses are slowed per
account and client address (three free, then a wait that doubles from 2 s up to 5 minutes);
guesses from many addresses slow the account for all of them. One address holds at most 64
verification codes.

Stops cleanly on SIGINT or SIGTERM.
)";

// Returns 2, the exit code for a wrong command line. ParseArguments uses it just to print, and
// main returns the same 2 for kFailed.
int Fail(const std::string& message) {
  std::cerr << "floravin-server: " << message << "\n(--help lists the options)\n";
  return 2;
}

bool ParseInt(const std::string& text, int low, int high, int& value) {
  // At most nine digits, so the largest text, 999999999, fits an int and std::stoi cannot
  // overflow. Signs and spaces fail the digit test below, so negative numbers are refused whatever
  // the range.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stoi(text);
  // value is written even when it lies outside the range; callers use it only after a true result.
  return value >= low && value <= high;
}

// "ADDR:PORT", with an IPv6 address in brackets.
bool ParseListen(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  // Searching from the right finds the port's colon even in an IPv6 address: "[::1]:8080" splits
  // into "[::1]" and "8080". A text such as ":8080" is refused because its address is empty.
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  // The brackets belong to the notation, not to the address, so "[::1]" is stored as "::1".
  // LocalGameServer puts them back when it builds the URL.
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return ParseInt(text.substr(colon + 1), 0, 65535, port);
}

// An account to create before serving.
struct NewAccount {
  std::int64_t uin = 0;
  std::string password;
  std::string nickname;
};

// Creates the account, or gives an existing one the new password and nickname. The
// password itself is never written anywhere but into the world's secret.
bool AddAccount(floravin::server::World& world, const NewAccount& account) {
  if (auto existing = world.FindAccount(account.uin)) {
    existing->nickname = account.nickname;
    // The update comes first and the password second; when the update fails, the password is left
    // as it was.
    if (!world.UpdateAccount(*existing) || !world.SetPassword(account.uin, account.password)) {
      return false;
    }
    std::cerr << "floravin-server: account " << account.uin << " updated\n";
    return true;
  }
  if (!world.CreateAccount(account.uin, account.password, account.nickname)) return false;
  std::cerr << "floravin-server: account " << account.uin << " added\n";
  return true;
}

// What the command line asks for.
struct Arguments {
  floravin::server::ServerOptions options;
  int delayMs = 0;
  // Holds one fault, so when several fault flags are given the last one counts. The delay is kept
  // apart and can be combined with it.
  floravin::server::KnobFault fault = floravin::server::KnobFault::kNone;
  std::string knobPath;
  int knobCount = floravin::server::Knobs::kEveryRequest;
  std::vector<NewAccount> accounts;
  // -1 means the option was not given, since 0 is a valid rate. For the seconds below, 0 can mean
  // that, because the option accepts 1 and up.
  int chaosRate = -1;
  int chaosLapseSeconds = 0;
};

// The words of the command line, one after the other.
class ArgumentReader {
 public:
  ArgumentReader(int argc, char** argv) : argc_(argc), argv_(argv) {}
  bool Done() const { return next_ >= argc_; }
  // Call only while Done() is false; it does not check the end itself.
  std::string Take() { return argv_[next_++]; }
  // The value after an option; false when there is none.
  bool Value(std::string& out) {
    // Leaves out untouched when the command line has ended, so the default stays. Any following
    // word is taken as the value, even one that starts with "--".
    if (Done()) return false;
    out = Take();
    return true;
  }
  bool Number(int low, int high, int& out) {
    std::string text;
    // The word is used up even when it is not a number. That does no harm, because a failed option
    // ends the parsing.
    return Value(text) && ParseInt(text, low, high, out);
  }

 private:
  int argc_;
  char** argv_;
  // Starts at 1 because argv[0] is the program's name.
  int next_ = 1;
};

// An option: reads its values; returns the complaint when they are wrong, else empty.
using OptionReader = std::function<std::string(ArgumentReader&, Arguments&)>;
using OptionTable = std::map<std::string, OptionReader, std::less<>>;

// Wraps an option without a value: it reads no further word and has nothing to complain about. It
// takes a plain function pointer, so only lambdas without captures can be passed.
OptionReader Flag(void (*set)(Arguments&)) {
  return [set](ArgumentReader&, Arguments& a) {
    set(a);
    return std::string();
  };
}

void AddWorldOptions(OptionTable& table) {
  table["--listen"] = [](ArgumentReader& in, Arguments& a) {
    std::string text;
    // The value is read before it is parsed, so a missing value and a malformed one get the same
    // complaint. Port 0 passes and leaves the choice of a port to Start.
    return in.Value(text) && ParseListen(text, a.options.host, a.options.port)
               ? std::string()
               : "--listen needs ADDR:PORT, e.g. 127.0.0.1:8080";
  };
  table["--world"] = [](ArgumentReader& in, Arguments& a) {
    return in.Value(a.options.worldPath) && !a.options.worldPath.empty()
               ? std::string()
               : "--world needs a file name";
  };
  table["--register-on-login"] = Flag([](Arguments& a) { a.options.registerOnLogin = true; });
  table["--town"] = Flag([](Arguments& a) { a.options.town = true; });
  table["--fixed-code"] = [](ArgumentReader& in, Arguments& a) {
    // An empty code is refused, so an empty fixedCode in the options can only mean that the option
    // was not given.
    return in.Value(a.options.fixedCode) && !a.options.fixedCode.empty()
               ? std::string()
               : "--fixed-code needs a code";
  };
  table["--session-idle-minutes"] = [](ArgumentReader& in, Arguments& a) {
    int minutes = 0;
    if (!in.Number(1, 525600, minutes)) return "--session-idle-minutes needs minutes (1 to 525600)";
    a.options.loginIdleLimit = std::chrono::minutes(minutes);
    return "";
  };
  table["--add-account"] = [](ArgumentReader& in, Arguments& a) {
    NewAccount account;
    std::string number;
    // ParseAccountNumber is called only when there is a word to parse; a missing number and a bad
    // one both end as nullopt and share the complaint below.
    const auto uin = in.Value(number) ? floravin::server::ParseAccountNumber(number) : std::nullopt;
    if (uin) account.uin = *uin;
    // The order of these tests is the order of the words: password first, then nickname.
    // Evaluation stops at the first failure. An empty nickname is accepted, an empty password is
    // not.
    if (!uin || !in.Value(account.password) || !in.Value(account.nickname) ||
        account.password.empty()) {
      return std::string("--add-account needs NUMBER (1 to 10 digits) PASSWORD NICKNAME");
    }
    if (account.password == "-") {
      // Standard input is read while the command line is parsed, one line for each "-". With two
      // such accounts, the first line belongs to the first and the second line to the second.
      if (!std::getline(std::cin, account.password) || account.password.empty()) {
        return std::string("--add-account: no password on standard input");
      }
      // std::getline removes the line feed but leaves the carriage return of a Windows line end,
      // which would otherwise become part of the password.
      if (account.password.back() == '\r') account.password.pop_back();
    }
    a.accounts.push_back(std::move(account));
    return std::string();
  };
}

void AddLimitOptions(OptionTable& table) {
  table["--max-body-bytes"] = [](ArgumentReader& in, Arguments& a) {
    int bytes = 0;
    // The lower bound of 1 also makes the cast to an unsigned size below lossless.
    if (!in.Number(1, 999999999, bytes)) return "--max-body-bytes needs bytes (1 to 999999999)";
    a.options.http.maxBodyBytes = static_cast<std::size_t>(bytes);
    return "";
  };
  table["--max-connections"] = [](ArgumentReader& in, Arguments& a) {
    int count = 0;
    if (!in.Number(1, 1000000, count)) return "--max-connections needs a number (1 to 1000000)";
    a.options.http.maxConnections = static_cast<std::size_t>(count);
    return "";
  };
}

void AddKnobOptions(OptionTable& table) {
  using floravin::server::KnobFault;
  table["--knob-delay-ms"] = [](ArgumentReader& in, Arguments& a) {
    // 0 is accepted and means no delay: Serve sets the delay knob only for a positive number.
    return in.Number(0, 600000, a.delayMs) ? "" : "--knob-delay-ms needs milliseconds (0 to 600000)";
  };
  table["--knob-busy"] = Flag([](Arguments& a) { a.fault = KnobFault::kBusy; });
  table["--knob-garbage"] = Flag([](Arguments& a) { a.fault = KnobFault::kGarbage; });
  table["--knob-drop"] = Flag([](Arguments& a) { a.fault = KnobFault::kDrop; });
  table["--knob-server-error"] = Flag([](Arguments& a) { a.fault = KnobFault::kServerError; });
  table["--knob-lapse"] = Flag([](Arguments& a) { a.fault = KnobFault::kLapse; });
  table["--knob-path"] = [](ArgumentReader& in, Arguments& a) {
    return in.Value(a.knobPath) ? "" : "--knob-path needs a path prefix";
  };
  table["--knob-count"] = [](ArgumentReader& in, Arguments& a) {
    return in.Number(1, 1000000000, a.knobCount) ? "" : "--knob-count needs a positive number";
  };
}

void AddChaosOptions(OptionTable& table) {
  table["--chaos"] = [](ArgumentReader& in, Arguments& a) {
    int seed = 0;
    if (!in.Number(0, 999999999, seed)) return "--chaos needs a seed (0 to 999999999)";
    // Creates the settings only once, so giving --chaos again replaces just the seed.
    if (!a.options.chaos) a.options.chaos.emplace();
    a.options.chaos->seed = static_cast<std::uint64_t>(seed);
    return "";
  };
  table["--chaos-rate"] = [](ArgumentReader& in, Arguments& a) {
    // Kept in Arguments for now, because --chaos may come later on the command line and its
    // settings may not exist yet. FinishChaos carries the value over, which lets the options come
    // in any order.
    return in.Number(0, 1000, a.chaosRate) ? "" : "--chaos-rate needs faults per thousand (0 to 1000)";
  };
  table["--chaos-lapse-after"] = [](ArgumentReader& in, Arguments& a) {
    return in.Number(1, 31536000, a.chaosLapseSeconds)
               ? ""
               : "--chaos-lapse-after needs seconds (1 to 31536000)";
  };
}

// The chaos settings that need the others; prints each fault on standard output.
std::string FinishChaos(Arguments& a) {
  // Can be judged only after the whole command line has been read. A rate of 0 counts as given, so
  // it needs --chaos too.
  if ((a.chaosRate >= 0 || a.chaosLapseSeconds > 0) && !a.options.chaos) {
    return "--chaos-rate and --chaos-lapse-after need --chaos SEED";
  }
  if (!a.options.chaos) return {};
  // Without the option, the rate that the chaos settings start with stays in force.
  if (a.chaosRate >= 0) a.options.chaos->faultsPerThousand = a.chaosRate;
  if (a.chaosLapseSeconds > 0) a.options.chaos->lapseAfter = std::chrono::seconds(a.chaosLapseSeconds);
  // Static, so the sink can use it without a capture and it outlives this call. Requests may be
  // handled on several threads, and the lock keeps their lines from mixing; std::endl flushes each
  // line so a watcher sees it at once.
  static std::mutex printing;
  a.options.chaosSink = [](const std::string& line) {
    std::lock_guard lock(printing);
    std::cout << line << std::endl;
  };
  return {};
}

enum class Parsed { kRun, kHelpShown, kFailed };

// Reads the words from left to right and stops at the first complaint or at --help. An unknown
// option before --help is therefore reported as an error, while one after it is never looked at.
Parsed ParseArguments(int argc, char** argv, Arguments& a) {
  OptionTable table;
  AddWorldOptions(table);
  AddLimitOptions(table);
  AddKnobOptions(table);
  AddChaosOptions(table);
  ArgumentReader in(argc, argv);
  while (!in.Done()) {
    const std::string arg = in.Take();
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return Parsed::kHelpShown;
    }
    const auto option = table.find(arg);
    // The reader takes its own values from the command line, so the next word seen by the loop is
    // an option again. An empty complaint means success.
    const std::string complaint =
        option == table.end() ? "unknown option " + arg : option->second(in, a);
    if (!complaint.empty()) {
      Fail(complaint);
      return Parsed::kFailed;
    }
  }
  if (const std::string complaint = FinishChaos(a); !complaint.empty()) {
    Fail(complaint);
    return Parsed::kFailed;
  }
  return Parsed::kRun;
}

// SIGINT and SIGTERM, blocked in every thread so that sigwait takes them. A handler is
// installed first because a signal that a parent shell set to be ignored never reaches
// sigwait. Call before any thread starts.
sigset_t BlockStopSignals() {
  struct sigaction action {};
  // The handler does nothing and is not expected to run, as both signals are blocked below; it is
  // there to replace an inherited "ignore".
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  // Threads started later inherit this mask. A thread without it could take the signal in the
  // empty handler, and sigwait in Serve would go on waiting.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a connection that the client has closed then fails with an error instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  return signals;
}

// Room for the connections the server may hold: the soft limit of open files goes up as far
// as the hard limit allows (a process starts with 1024 on many systems).
void RaiseOpenFileLimit(std::size_t connections) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  // 64 more than the connections leaves room for other open files. With 1024 connections the wish
  // is 1088; under a hard limit of 4096 it is granted, under one of 1024 it shrinks to 1024.
  const rlim_t wanted = std::min<rlim_t>(connections + 64, limit.rlim_max);
  // The limit is only ever raised. Failures here and below are passed over, and the server runs
  // with the limit it has.
  if (limit.rlim_cur >= wanted) return;
  limit.rlim_cur = wanted;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

// Serves until SIGINT or SIGTERM; the exit code.
int Serve(const Arguments& a, const sigset_t& stopSignals) {
  floravin::server::LocalGameServer server(a.options);
  // Done before Start, so no client meets a world in which these accounts are still missing. The
  // world was opened by the server's constructor; if that failed, LastError below carries the
  // reason.
  for (const NewAccount& account : a.accounts) {
    if (!AddAccount(server.world(), account)) {
      const std::string reason = server.LastError();
      std::cerr << "floravin-server: cannot add account " << account.uin
                << (reason.empty() ? std::string() : ": " + reason) << "\n";
      return 1;
    }
  }
  if (a.delayMs > 0) {
    // The knobs are set before serving begins, so the very first request can meet them. Delay and
    // fault get the same path prefix and count.
    server.knobs().Delay(std::chrono::milliseconds(a.delayMs), a.knobPath, a.knobCount);
  }
  if (a.fault != floravin::server::KnobFault::kNone) {
    server.knobs().Set(a.fault, a.knobPath, a.knobCount);
  }
  if (!server.Start()) {
    std::cerr << "floravin-server: " << server.LastError() << "\n";
    return 1;
  }
  // Printed after Start because only then is the port known when 0 was asked for. The flush
  // matters to a script that reads the address through a pipe.
  std::cout << "floravin-server listening on " << server.BaseUrl() << std::endl;
  int received = 0;
  // The main thread sleeps here while the server works on its own threads. Both signals mean the
  // same, so the number received is not looked at.
  sigwait(&stopSignals, &received);
  server.Stop();
  std::cout << "floravin-server stopped" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  switch (ParseArguments(argc, argv, arguments)) {
    case Parsed::kHelpShown:
      return 0;
    case Parsed::kFailed:
      return 2;
    case Parsed::kRun:
      break;
  }
  // Comes after parsing, because the limit depends on --max-connections, and before the server
  // opens its sockets.
  RaiseOpenFileLimit(arguments.options.http.maxConnections);
  // Has to come before Serve, which creates the server and with it the threads that inherit the
  // blocked signals.
  const sigset_t stopSignals = BlockStopSignals();
  return Serve(arguments, stopSignals);
}
