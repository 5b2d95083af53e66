// The game's page at "/": the signed-in player's garden as tiles, with the profile figures,
// kept up to date by the page itself from "/garden.json". Both check the login cookies as a
// game call does; without a live login the page says "您还没有登录" and the data answers
// the game's refusal with that text.
//
// The page (garden_page.html, compiled in) carries its first state inside itself, so it
// shows the garden at once; every text from the world reaches it escaped: HTML-escaped in
// the markup, JSON inside the script element with < > & escaped too, and the page's script
// puts texts in as text only.
#include <string>

#include "server/routes/feature_routes.h"
#include "server/routes/garden_page_state.h"
#include "server/routes/web_page_text.h"

namespace floravin::server {

std::string_view GardenPageTemplate();  // garden_page.html, compiled in

namespace {

constexpr std::string_view kNotSignedInPage = R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head><meta charset="utf-8"><title>QQ玫瑰小镇</title></head>
<body style="margin:0;background:#fdf3f6;color:#3d3a33;font-family:'Noto Sans CJK SC','Microsoft YaHei',sans-serif;text-align:center">
<div style="margin:80px auto;max-width:420px;padding:28px;border-radius:16px;background:#fff;box-shadow:0 4px 14px rgba(160,90,110,.15)">
<h2 style="margin:0 0 8px;color:#b03a62">您还没有登录</h2>
<p>请先在 Floravin 中登录，再打开花园。</p>
</div>
</body>
</html>
)html";

// Nothing of a garden is kept by a browser or a proxy: the next look shows it as it is then.
void NotStored(WebReply& reply) { reply.headers.emplace_back("Cache-Control", "no-store"); }

std::optional<Answer> StateOf(WebCall& call, std::int64_t uin) {
  return GardenPageState(call.server.world, uin, call.server.clock.UnixSeconds());
}

void GardenPage(WebCall& call, WebReply& reply) {
  NotStored(reply);
  reply.contentType = "text/html; charset=utf-8";
  const auto uin = call.SignedInUin();
  const std::optional<Answer> state = uin ? StateOf(call, *uin) : std::nullopt;
  const auto account = uin ? call.server.world.FindAccount(*uin) : std::nullopt;
  if (!state || !account) {
    reply.body = std::string(kNotSignedInPage);
    return;
  }
  reply.body = FillTemplate(GardenPageTemplate(), {
                                                      {"nickname", HtmlEscape(account->nickname)},
                                                      {"uin", std::to_string(account->uin)},
                                                      {"state", JsonForScript(state->Json())},
                                                  });
}

void GardenData(WebCall& call, WebReply& reply) {
  NotStored(reply);
  reply.contentType = "application/json; charset=utf-8";
  const auto uin = call.SignedInUin();
  const std::optional<Answer> state = uin ? StateOf(call, *uin) : std::nullopt;
  reply.body = (state ? *state : Answer::Refusal(kNotSignedInText)).Json();
}

}  // namespace

void RegisterGardenPageRoutes(RouteRegistry& routes) {
  routes.Web("GET", "/", GardenPage);
  routes.Web("GET", "/garden.json", GardenData);
}

}  // namespace floravin::server
