#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "server/local_game_server.h"

// A live local game server for tests, on 127.0.0.1 with a free port, an in-memory world
// and a clock that only moves when the test moves it.
//
//   floravin::test::LocalServer server;          // started; stopped when it goes away
//   std::string url = server.BaseUrl() + "/cgi-bin/rosary0909_get_init_first_self";
//   std::string cookie = server.SignIn(10001);   // an account with a live login
//   server.knobs().Drop("/cgi-bin/", 2);
//   auto sent = server.requests().LastTo("/cgi-bin/rosary0909_get_init_first_self");
//
// Or derive a fixture from LocalServerTest and use server_.
namespace floravin::test {

// 2024-05-01 08:00:00 local time: where the test clock starts.
LocalTime DefaultServerTestTime();

class LocalServer {
 public:
  struct Options {
    bool registerOnLogin = false;
    std::string fixedCode{};
    std::string worldPath{};  // empty: in memory
    // Tests jump the clock by days with one login; logins end only when a test asks.
    std::chrono::seconds loginIdleLimit = std::chrono::hours(24 * 365);
    bool town = false;  // players meet the town's people at their first friend list
  };

  LocalServer();
  explicit LocalServer(Options options);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  std::string BaseUrl() const { return server_.BaseUrl(); }
  int Port() const { return server_.Port(); }
  server::LocalGameServer& server() { return server_; }
  server::Knobs& knobs() { return server_.knobs(); }
  server::RequestRecord& requests() { return server_.requests(); }
  server::World& world() { return server_.world(); }
  ManualClock& clock() { return clock_; }

  // Creates the account (password and nickname as given) when it does not exist yet and
  // starts a login for it; returns the Cookie header text
  // ("uin=o0000010001; skey=@...").
  std::string SignIn(std::int64_t uin, std::string_view password = "rose123",
                     std::string_view nickname = "花匠");

 private:
  ManualClock clock_;
  server::LocalGameServer server_;
};

class LocalServerTest : public ::testing::Test {
 protected:
  LocalServer server_;
};

}  // namespace floravin::test
