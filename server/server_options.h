#pragma once

#include <string>

#include "base/clock.h"

namespace floravin::server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 0;                            // 0: any free port
  std::string worldPath;                   // empty: a private in-memory world
  const floravin::Clock* clock = nullptr;  // null: the system clock
  bool registerOnLogin = false;            // a login with an unknown number creates the account
  std::string fixedCode;                   // when set, every verification picture shows this code
  bool town = false;  // every player gets the town's people as friends at their first friend list
};

}  // namespace floravin::server
