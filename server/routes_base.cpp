// The routes every server has before any game feature fills them in: game calls are
// refused, the login is "busy", and the pictures and page are placeholders.
#include <cstdint>

#include "server/bitmap.h"
#include "server/feature_routes.h"
#include "server/random_token.h"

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

// A pale picture with a few soft stripes, standing in for the verification picture.
std::string VerifyPicture() {
  return MakeBmp(130, 53, [](int x, int y) {
    const bool stripe = (x + 2 * y) % 17 == 0;
    return stripe ? Rgb{200, 170, 190} : Rgb{245, 240, 230};
  });
}

// A small square in a colour of the account's own.
std::string AvatarPicture(std::int64_t uin) {
  const auto seed = static_cast<std::uint64_t>(uin) * 2654435761u;
  const Rgb colour{static_cast<std::uint8_t>(96 + seed % 128),
                   static_cast<std::uint8_t>(96 + (seed >> 8) % 128),
                   static_cast<std::uint8_t>(96 + (seed >> 16) % 128)};
  return MakeBmp(40, 40, [&](int x, int y) {
    const bool border = x == 0 || y == 0 || x == 39 || y == 39;
    return border ? Rgb{255, 255, 255} : colour;
  });
}

}  // namespace

void RegisterBaseRoutes(RouteRegistry& routes) {
  for (const std::string& path : KnownGamePaths()) {
    routes.Game(path, [](GameCall&) { return Answer::Refusal(kNotOpenText); });
  }

  // Verification picture: remembers a fresh code for the "verifysession" cookie.
  routes.Web("GET", "/getimage", [](WebCall& call, WebReply& reply) {
    const std::string code =
        call.server.options.fixedCode.empty() ? NewVerifyCode() : call.server.options.fixedCode;
    const std::string token = call.server.world.StartVerification(code);
    if (!token.empty()) reply.SetCookie("verifysession=" + token + "; Path=/");
    reply.contentType = "image/bmp";
    reply.body = VerifyPicture();
  });

  routes.Web("POST", "/login", [](WebCall&, WebReply& reply) {
    reply.contentType = "text/html; charset=utf-8";
    reply.body = std::string(kLoginBusyText);
  });

  routes.Web("GET", "/cgi/svr/face/getface", [](WebCall& call, WebReply& reply) {
    reply.contentType = "image/bmp";
    reply.body = AvatarPicture(call.query.Int("uin").value_or(0));
  });

  routes.Web("GET", "/", [](WebCall&, WebReply& reply) {
    reply.contentType = "text/html; charset=utf-8";
    reply.body = std::string(kGamePage);
  });
}

}  // namespace floravin::server
