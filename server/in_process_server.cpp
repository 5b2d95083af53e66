#include "server/in_process_server.h"

#include "server/local_game_server.h"
#include "server/world/town.h"

namespace floravin::server {
namespace {

class InProcessServer final : public EmbeddedServer {
 public:
  InProcessServer(ServerOptions options, bool welcomeNewPlayers)
      : server_(std::move(options)), welcomeNewPlayers_(welcomeNewPlayers) {}
  std::string BaseUrl() const override { return server_.BaseUrl(); }
  LocalGameServer& server() { return server_; }

  // The program knows the password it is about to send, so a new player's account is made
  // with it here, in the same process; the server itself cannot learn a password from the
  // login digest.
  void WelcomeNewPlayer(const std::string& number, const std::string& password) override {
    if (!welcomeNewPlayers_) return;
    const auto uin = ParseAccountNumber(number);
    if (!uin) return;
    World& world = server_.world();
    const auto account = world.FindAccount(*uin);
    if (!account) {
      world.CreateAccount(*uin, password, DefaultNickname(*uin));
    } else if (account->loginSecret.empty()) {
      world.SetPassword(*uin, password);
    }
  }

 private:
  LocalGameServer server_;
  bool welcomeNewPlayers_;
};

}  // namespace

std::unique_ptr<EmbeddedServer> StartInProcessServer(const EmbeddedServerRequest& request,
                                                     std::string& error) {
  ServerOptions options;
  options.host = "127.0.0.1";
  options.port = 0;
  options.worldPath = request.worldFile.string();
  // New players are welcomed by WelcomeNewPlayer with their password, never by the login
  // route, which would have to let the account in with any password.
  options.registerOnLogin = false;
  options.fixedCode = request.fixedCode;
  // The program's own worlds are never empty: every player finds the town as friends.
  options.town = true;
  auto running = std::make_unique<InProcessServer>(std::move(options), request.registerOnLogin);
  if (!running->server().Start()) {
    error = running->server().LastError();
    return nullptr;
  }
  if (request.account) {
    World& world = running->server().world();
    const auto& account = *request.account;
    // The account the program signs in with by itself (the demonstration) starts with the
    // showcase garden; later runs find it as the last run left it.
    const bool ready = world.FindAccount(account.number)
                           ? world.SetPassword(account.number, account.password)
                           : world.CreateAccount(account.number, account.password,
                                                 account.nickname) &&
                                 SetUpShowcase(world, account.number);
    if (!ready) {
      error = "the account " + std::to_string(account.number) + " could not be set up";
      return nullptr;
    }
  }
  return running;
}

}  // namespace floravin::server
