// floravin-server: the local game server as a program of its own.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/local_game_server.h"

namespace {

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
  --knob-lapse           end the login session of the request first (answered "您还没有登录")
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

Limits for clients: a request body of at most 8 MiB (else 413 and the connection closes),
a request head of at most 64 KiB that arrives whole within 10 s, 30 s idle between requests
on a kept-alive connection, 1000 open connections served by up to 32 threads. Five wrong
passwords in a row refuse an account's logins for 5 minutes.

Stops cleanly on SIGINT or SIGTERM.
)";

int Fail(const std::string& message) {
  std::cerr << "floravin-server: " << message << "\n(--help lists the options)\n";
  return 2;
}

bool ParseInt(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::stoi(text);
  return value >= low && value <= high;
}

// "ADDR:PORT", with an IPv6 address in brackets.
bool ParseListen(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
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

}  // namespace

int main(int argc, char** argv) {
  using floravin::server::KnobFault;
  floravin::server::ServerOptions options;
  int delayMs = 0;
  KnobFault fault = KnobFault::kNone;
  std::string knobPath;
  int knobCount = floravin::server::Knobs::kEveryRequest;
  std::vector<NewAccount> accounts;
  int chaosRate = -1;
  int chaosLapseSeconds = 0;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--help" || arg == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (arg == "--listen") {
      if (!value(text) || !ParseListen(text, options.host, options.port)) {
        return Fail("--listen needs ADDR:PORT, e.g. 127.0.0.1:8080");
      }
    } else if (arg == "--world") {
      if (!value(options.worldPath) || options.worldPath.empty()) {
        return Fail("--world needs a file name");
      }
    } else if (arg == "--register-on-login") {
      options.registerOnLogin = true;
    } else if (arg == "--town") {
      options.town = true;
    } else if (arg == "--fixed-code") {
      if (!value(options.fixedCode) || options.fixedCode.empty()) {
        return Fail("--fixed-code needs a code");
      }
    } else if (arg == "--session-idle-minutes") {
      int minutes = 0;
      if (!value(text) || !ParseInt(text, 1, 525600, minutes)) {
        return Fail("--session-idle-minutes needs minutes (1 to 525600)");
      }
      options.sessionIdleLimit = std::chrono::minutes(minutes);
    } else if (arg == "--add-account") {
      NewAccount account;
      const bool haveNumber = value(text);
      const auto uin = haveNumber ? floravin::server::ParseAccountNumber(text) : std::nullopt;
      if (uin) account.uin = *uin;
      if (!uin || !value(account.password) || !value(account.nickname) ||
          account.password.empty()) {
        return Fail("--add-account needs NUMBER (1 to 10 digits) PASSWORD NICKNAME");
      }
      if (account.password == "-") {
        if (!std::getline(std::cin, account.password) || account.password.empty()) {
          return Fail("--add-account: no password on standard input");
        }
        if (account.password.back() == '\r') account.password.pop_back();
      }
      accounts.push_back(std::move(account));
    } else if (arg == "--knob-delay-ms") {
      if (!value(text) || !ParseInt(text, 0, 600000, delayMs)) {
        return Fail("--knob-delay-ms needs milliseconds (0 to 600000)");
      }
    } else if (arg == "--knob-busy") {
      fault = KnobFault::kBusy;
    } else if (arg == "--knob-garbage") {
      fault = KnobFault::kGarbage;
    } else if (arg == "--knob-drop") {
      fault = KnobFault::kDrop;
    } else if (arg == "--knob-server-error") {
      fault = KnobFault::kServerError;
    } else if (arg == "--chaos") {
      int seed = 0;
      if (!value(text) || !ParseInt(text, 0, 999999999, seed)) {
        return Fail("--chaos needs a seed (0 to 999999999)");
      }
      if (!options.chaos) options.chaos.emplace();
      options.chaos->seed = static_cast<std::uint64_t>(seed);
    } else if (arg == "--chaos-rate") {
      if (!value(text) || !ParseInt(text, 0, 1000, chaosRate)) {
        return Fail("--chaos-rate needs faults per thousand (0 to 1000)");
      }
    } else if (arg == "--chaos-lapse-after") {
      if (!value(text) || !ParseInt(text, 1, 31536000, chaosLapseSeconds)) {
        return Fail("--chaos-lapse-after needs seconds (1 to 31536000)");
      }
    } else if (arg == "--knob-lapse") {
      fault = KnobFault::kLapse;
    } else if (arg == "--knob-path") {
      if (!value(knobPath)) return Fail("--knob-path needs a path prefix");
    } else if (arg == "--knob-count") {
      if (!value(text) || !ParseInt(text, 1, 1000000000, knobCount)) {
        return Fail("--knob-count needs a positive number");
      }
    } else {
      return Fail("unknown option " + arg);
    }
  }

  if ((chaosRate >= 0 || chaosLapseSeconds > 0) && !options.chaos) {
    return Fail("--chaos-rate and --chaos-lapse-after need --chaos SEED");
  }
  if (options.chaos) {
    if (chaosRate >= 0) options.chaos->faultsPerThousand = chaosRate;
    if (chaosLapseSeconds > 0) options.chaos->lapseAfter = std::chrono::seconds(chaosLapseSeconds);
    static std::mutex printing;
    options.chaosSink = [](const std::string& line) {
      std::lock_guard lock(printing);
      std::cout << line << std::endl;
    };
  }

  // Signals are taken by sigwait below; block them before any thread starts. A handler is
  // installed first because a signal that a parent shell set to be ignored never reaches
  // sigwait.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  floravin::server::LocalGameServer server(options);
  for (const NewAccount& account : accounts) {
    if (!AddAccount(server.world(), account)) {
      const std::string reason = server.LastError();
      std::cerr << "floravin-server: cannot add account " << account.uin
                << (reason.empty() ? std::string() : ": " + reason) << "\n";
      return 1;
    }
  }
  if (delayMs > 0) server.knobs().Delay(std::chrono::milliseconds(delayMs), knobPath, knobCount);
  if (fault != KnobFault::kNone) server.knobs().Set(fault, knobPath, knobCount);
  if (!server.Start()) {
    std::cerr << "floravin-server: " << server.LastError() << "\n";
    return 1;
  }
  std::cout << "floravin-server listening on " << server.BaseUrl() << std::endl;

  int received = 0;
  sigwait(&signals, &received);
  server.Stop();
  std::cout << "floravin-server stopped" << std::endl;
  return 0;
}
