#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace floravin {

// The local game server run inside the program when no other server is configured. The
// core only knows this interface; the program passes in a starter that runs the real
// server (server/in_process_server.h), so the core does not depend on the server.
class EmbeddedServer {
 public:
  virtual ~EmbeddedServer() = default;
  // "http://127.0.0.1:PORT": every service at one address.
  virtual std::string BaseUrl() const = 0;
  // Called just before a login is sent. When the server welcomes new players, a number its
  // world has never seen becomes a player with this password (and an account that never got
  // a password takes this one); the login then checks the password like any other. Known
  // numbers with a password are left alone.
  virtual void WelcomeNewPlayer(const std::string& number, const std::string& password) = 0;
};

struct EmbeddedServerRequest {
  std::filesystem::path worldFile{};  // the world's SQLite file; created when missing
  bool registerOnLogin = true;        // an unknown number becomes a new player at its first login
  std::string fixedCode{};            // every verification picture shows this code, when set
  struct Account {
    std::int64_t number = 0;
    std::string password;
    std::string nickname;
  };
  // Created before serving when missing; an existing one gets this password.
  std::optional<Account> account{};
};

// Starts a server on 127.0.0.1 (a free port); null with a reason in error when it cannot.
using EmbeddedServerStarter = std::function<std::unique_ptr<EmbeddedServer>(
    const EmbeddedServerRequest& request, std::string& error)>;

}  // namespace floravin
