// The routes every server has before any game feature fills them in: game calls are
// refused and the game's page is a placeholder.
#include "server/routes/feature_routes.h"

namespace floravin::server {
namespace {

constexpr std::string_view kGamePage = R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>QQ玫瑰小镇</title></head>
<body style="background:#fdf3f6;font-family:sans-serif;text-align:center">
<h1>QQ玫瑰小镇</h1>
<p>花园正在建设中。</p>
</body>
</html>
)html";

}  // namespace

void RegisterBaseRoutes(RouteRegistry& routes) {
  for (const std::string& path : KnownGamePaths()) {
    routes.Game(path, [](GameCall&) { return Answer::Refusal(kNotOpenText); });
  }

  routes.Web("GET", "/", [](WebCall&, WebReply& reply) {
    reply.contentType = "text/html; charset=utf-8";
    reply.body = std::string(kGamePage);
  });
}

}  // namespace floravin::server
