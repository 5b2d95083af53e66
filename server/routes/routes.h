#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "server/routes/answer.h"
#include "server/http/form_fields.h"
#include "server/http/request_record.h"
#include "server/server_options.h"
#include "server/world/world.h"

// How the local server's routes are organised.
//
// Each feature of the game lives in a file of its own, server/routes/routes_<feature>.cpp, with one
// registration function that adds its handlers to the registry:
//
//   // server/routes/routes_profile.cpp
//   namespace floravin::server {
//   void RegisterProfileRoutes(RouteRegistry& routes) {
//     routes.Game("/cgi-bin/rosary0909_get_init_first_self", [](GameCall& call) {
//       const auto account = call.server.world.FindAccount(call.uin);
//       return Answer::Success().Text("usernic", account->nickname) ...;
//     });
//   }
//   }  // namespace floravin::server
//
// and one line in server/routes/feature_routes.cpp that calls it (the declaration goes into
// server/routes/feature_routes.h). A registration replaces whatever was registered for the same
// path before, so features override the base stubs of routes_base.cpp.
//
// Game calls (POST under "/cgi-bin/") only reach their handler for a signed-in player: the
// server checks the login cookies first and answers "您还没有登录" itself. The handler
// returns the answer as an Answer, which the server sends as GBK. Test knobs and the
// request record apply before any handler runs.
//
// Handlers run on the connection's thread, several at once: keep state in the World (which
// serialises access) and nowhere else.
namespace floravin::server {

// What every handler may use.
struct ServerContext {
  World& world;
  const Clock& clock;
  const ServerOptions& options;
};

// One game call of a signed-in player.
struct GameCall {
  ServerContext& server;
  const RecordedRequest& request;
  const FormFields& form;  // the fields of the body, e.g. form.Get("uin")
  std::int64_t uin;        // the player the login cookies belong to
};
using GameHandler = std::function<Answer(GameCall&)>;

// Any other request: login, pictures, pages. A handler that needs the player checks the
// login itself with SignedInUin().
struct WebCall {
  ServerContext& server;
  const RecordedRequest& request;
  const FormFields& query;  // the fields of the query string
  const FormFields& form;   // the fields of a form body
  // The value of a cookie the request carries; empty when absent.
  std::string Cookie(std::string_view name) const;
  // The player the request's login cookies belong to, checked exactly as for a game call
  // (and counted as a use of the login); none without a live login.
  std::optional<std::int64_t> SignedInUin() const;
};

struct WebReply {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, in order
  // Adds a Set-Cookie header, e.g. SetCookie("skey=@abc; Path=/").
  void SetCookie(std::string cookie) { headers.emplace_back("Set-Cookie", std::move(cookie)); }
};
using WebHandler = std::function<void(WebCall&, WebReply&)>;

class RouteRegistry {
 public:
  // A game call: POST to path (which starts with "/cgi-bin/").
  void Game(std::string path, GameHandler handler);
  // Any other request, by method ("GET", "POST") and exact path (query string excluded).
  void Web(std::string method, std::string path, WebHandler handler);

  const GameHandler* FindGame(std::string_view path) const;
  const WebHandler* FindWeb(std::string_view method, std::string_view path) const;
  std::vector<std::string> GamePaths() const;

 private:
  std::map<std::string, GameHandler, std::less<>> game_;
  std::map<std::pair<std::string, std::string>, WebHandler, std::less<>> web_;
};

// Every game call path that the client uses.
const std::vector<std::string>& KnownGamePaths();

// The answer texts that the server itself gives.
inline constexpr std::string_view kNotSignedInText = "您还没有登录";
inline constexpr std::string_view kBusyText = "系统内部繁忙";
inline constexpr std::string_view kNotOpenText = "功能尚未开放";
// The web-login server's busy answer (UTF-8, as that server answers).
inline constexpr std::string_view kLoginBusyText = "系统繁忙，请稍后再试。";

}  // namespace floravin::server
