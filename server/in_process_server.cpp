#include "server/in_process_server.h"

#include "server/local_game_server.h"

namespace floravin::server {
namespace {

class InProcessServer final : public EmbeddedServer {
 public:
  explicit InProcessServer(ServerOptions options) : server_(std::move(options)) {}
  std::string BaseUrl() const override { return server_.BaseUrl(); }
  LocalGameServer& server() { return server_; }

 private:
  LocalGameServer server_;
};

}  // namespace

std::unique_ptr<EmbeddedServer> StartInProcessServer(const EmbeddedServerRequest& request,
                                                     std::string& error) {
  ServerOptions options;
  options.host = "127.0.0.1";
  options.port = 0;
  options.worldPath = request.worldFile.string();
  options.registerOnLogin = request.registerOnLogin;
  options.fixedCode = request.fixedCode;
  auto running = std::make_unique<InProcessServer>(std::move(options));
  if (!running->server().Start()) {
    error = running->server().LastError();
    return nullptr;
  }
  if (request.account) {
    World& world = running->server().world();
    const auto& account = *request.account;
    const bool ready = world.FindAccount(account.number)
                           ? world.SetPassword(account.number, account.password)
                           : world.CreateAccount(account.number, account.password,
                                                 account.nickname);
    if (!ready) {
      error = "the account " + std::to_string(account.number) + " could not be set up";
      return nullptr;
    }
  }
  return running;
}

}  // namespace floravin::server
