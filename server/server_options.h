#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/clock.h"
#include "server/http/chaos.h"
#include "server/http/http_limits.h"
#include "server/world/world.h"

namespace floravin::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;                            // 0: any free port
  std::string worldPath;                   // empty: a private in-memory world
  const floravin::Clock* clock = nullptr;  // null: the system clock
  bool registerOnLogin = false;            // a login with an unknown number creates the account
  std::string fixedCode;                   // when set, every verification picture shows this code
  // A login ends after this long without a game call (on the clock above).
  std::chrono::seconds loginIdleLimit = kDefaultLoginIdleLimit;
  HttpLimits http;  // what a client may send and how long it may take
  bool town = false;  // every player gets the town's people as friends at their first friend list
  // Random faults on game calls for a soak run (server/http/chaos.h), each reported as a
  // line to chaosSink; counted from the server's construction.
  std::optional<ChaosOptions> chaos;
  std::function<void(const std::string& line)> chaosSink;
};

}  // namespace floravin::server
