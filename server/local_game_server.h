#pragma once

#include <memory>
#include <string>

#include "server/http/knobs.h"
#include "server/http/request_record.h"
#include "server/server_options.h"
#include "server/world/world.h"

// The local game server: stands in for the game's CGI server, the web login, the avatar
// server and the game's web page, all at one address. The program starts one in-process
// when no server address is configured; floravin-server runs one on its own; every test
// that needs a peer starts its own (tests/support/local_server.h).
//
//   LocalGameServer server(ServerOptions{});
//   server.Start();                         // binds 127.0.0.1 on a free port
//   server.world().CreateAccount(10001, "secret", "小花");
//   std::string cookie = server.world().CreateLogin(10001);
//   ... HttpRequest(server.BaseUrl() + "/cgi-bin/...", "POST", ...) ...
//   server.requests().LastTo("/cgi-bin/...")->body;
//   server.knobs().Busy("/cgi-bin/", 1);     // the next game call answers "系统内部繁忙"
//   server.knobs().Lapse("/cgi-bin/rosary0904_steal", 1);  // the next steal ends the login
namespace floravin::server {

class LocalGameServer {
 public:
  explicit LocalGameServer(ServerOptions options = {});
  ~LocalGameServer();
  LocalGameServer(const LocalGameServer&) = delete;
  LocalGameServer& operator=(const LocalGameServer&) = delete;

  // Binds and serves on a thread of its own; returns once connections are accepted. True
  // when running (also when it already was); false with LastError() when the world could
  // not be opened or the address not bound. After a Stop() it binds the same port again
  // when it can, so a client's address stays valid across a restart.
  bool Start();
  // Closes the listening socket and every connection, waits for handlers to finish; a
  // delayed answer is cut short. Safe to call when not running; the destructor calls it.
  void Stop();
  bool Running() const;

  // The bound port (0 before the first Start) and "http://HOST:PORT".
  int Port() const;
  std::string BaseUrl() const;
  std::string LastError() const;
  const ServerOptions& options() const;

  Knobs& knobs();
  RequestRecord& requests();
  World& world();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace floravin::server
