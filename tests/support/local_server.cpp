/*
 * Runs a game server on a clock that the test owns. The constructor turns the test's options into
 * the server's own and starts it at once, and a start that fails is recorded as a test failure,
 * not thrown. SignIn goes straight to the running server's world, so no request is sent.
 */
#include "support/local_server.h"

namespace floravin::test {
namespace {

server::ServerOptions MakeOptions(const LocalServer::Options& options, const Clock& clock) {
  server::ServerOptions result;
  result.clock = &clock;
  result.worldPath = options.worldPath;
  result.registerOnLogin = options.registerOnLogin;
  result.fixedCode = options.fixedCode;
  result.loginIdleLimit = options.loginIdleLimit;
  result.town = options.town;
  return result;
}

}  // namespace

LocalTime DefaultServerTestTime() { return LocalTime{2024, 5, 1, 8, 0, 0}; }

LocalServer::LocalServer() : LocalServer(Options{}) {}

// clock_ is declared before server_, so the pointer handed over in the options is good from the
// server's construction to its destruction.
LocalServer::LocalServer(Options options)
    : clock_(DefaultServerTestTime()), server_(MakeOptions(options, clock_)) {
  if (!server_.Start()) {
    ADD_FAILURE() << "the local game server did not start: " << server_.LastError();
  }
}

LocalServer::~LocalServer() { server_.Stop(); }

std::string LocalServer::SignIn(std::int64_t uin, std::string_view password,
                                std::string_view nickname) {
  if (!world().FindAccount(uin)) {
    EXPECT_TRUE(world().CreateAccount(uin, password, nickname)) << "account " << uin;
  }
  const std::string cookie = world().CreateLogin(uin);
  EXPECT_FALSE(cookie.empty()) << "no login for " << uin;
  return cookie;
}

}  // namespace floravin::test
