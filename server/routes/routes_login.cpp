// The web login: the verification picture and the login form.
//
// GET /getimage draws a fresh code into a picture and binds it to the caller through the
// "verifysession" cookie. POST /login takes u (the account number), p (the digest
// MD5(H + CODE)) and verifycode, spends the caller's code whatever the outcome, and answers
// in UTF-8: the login cookies and "登陆成功" on success, else the refusal of the situation.
// An address that sent too many wrong passwords for an account in a row (or, when they come
// from many addresses, every address) is refused for a while with the frozen-number answer,
// which the client shows as a temporary refusal (server/world/login_attempts.h). Picture codes
// are bound per client (server/world/verification_codes.h).
#include <cstdint>
#include <cstdio>
#include <string>

#include "server/routes/feature_routes.h"
#include "server/world/login_secret.h"
#include "server/world/random_token.h"
#include "server/world/verify_picture.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

constexpr std::string_view kVerifyCookie = "verifysession";

// The texts the web login answers with; the client looks for the phrases inside them.
constexpr std::string_view kSuccessText = "登陆成功！";
constexpr std::string_view kNeedsActivationText =
    "登陆成功，但该号码尚未激活，请先登陆QQ空间激活该号码。";
constexpr std::string_view kWrongCodeText = "您输入的验证码有误，请重新输入。";
constexpr std::string_view kWrongPasswordText = "您输入的密码有误，请重新输入。";
constexpr std::string_view kWrongNumberText = "您输入的帐号不正确，请重新输入。";
constexpr std::string_view kFrozenText = "我们暂时冻结了该号码，请稍后再试。";

// The page the web login answers with: the message handed to the login page's alert.
std::string LoginPage(std::string_view message) {
  std::string page =
      "<html><head><meta charset=\"utf-8\"></head><body><script>"
      "parent.loginerroralert(\"";
  page += message;
  page += "\");</script>";
  page += message;
  page += "</body></html>\n";
  return page;
}

void Login(WebCall& call, WebReply& reply) {
  reply.contentType = "text/html; charset=utf-8";
  World& world = call.server.world;

  // The code shown to this caller, spent by this attempt whatever its outcome.
  const std::string token = call.Cookie(kVerifyCookie);
  const auto shown = token.empty() ? std::nullopt : world.TakeVerification(token);
  const std::string typed = call.form.Get("verifycode");
  if (!shown || typed.empty() || ToUpperAscii(typed) != ToUpperAscii(*shown)) {
    reply.body = LoginPage(kWrongCodeText);
    return;
  }

  const auto uin = ParseAccountNumber(call.form.Get("u"));
  if (!uin) {
    reply.body = LoginPage(kWrongNumberText);
    return;
  }
  auto account = world.FindAccount(*uin);
  if (!account && call.server.options.registerOnLogin) {
    // The digest cannot be turned back into the password: the new account takes its
    // password later (until then any password opens it).
    if (world.CreateAccount(*uin, "", DefaultNickname(*uin))) {
      account = world.FindAccount(*uin);
      if (account) {
        account->loginSecret.clear();
        world.UpdateAccount(*account);
        std::fprintf(stderr, "floravin-server: account %lld created at its first login\n",
                     static_cast<long long>(*uin));
      }
    }
  }
  if (!account) {
    reply.body = LoginPage(kWrongNumberText);
    return;
  }
  LoginAttempts& attempts = world.loginAttempts();
  const std::string& address = call.request.peer;
  if (attempts.WaitLeft(*uin, address) > 0) {
    // The password is not even looked at, so guessing on gains nothing.
    reply.body = LoginPage(kFrozenText);
    return;
  }
  if (!account->loginSecret.empty() &&
      call.form.Get("p") != ExpectedLoginDigest(account->loginSecret, *shown)) {
    if (const LoginAttempts::Slowed slowed = attempts.NoteWrongPassword(*uin, address);
        slowed.seconds > 0) {
      std::fprintf(stderr, "floravin-server: account %lld takes no login from %s for %lld s\n",
                   static_cast<long long>(*uin),
                   slowed.wholeAccount ? "any address" : address.c_str(),
                   static_cast<long long>(slowed.seconds));
    }
    reply.body = LoginPage(kWrongPasswordText);
    return;
  }
  attempts.NoteSuccess(*uin, address);
  if (account->frozen) {
    reply.body = LoginPage(kFrozenText);
    return;
  }
  if (account->needsActivation) {
    reply.body = LoginPage(kNeedsActivationText);
    return;
  }

  const LoginCookies cookies = world.StartLogin(*uin);
  for (const std::string& cookie : cookies.SetCookieHeaders()) reply.SetCookie(cookie);
  reply.body = LoginPage(kSuccessText);
}

}  // namespace

void RegisterLoginRoutes(RouteRegistry& routes) {
  routes.Web("GET", "/getimage", [](WebCall& call, WebReply& reply) {
    const std::string& fixed = call.server.options.fixedCode;
    const std::string code = fixed.empty() ? NewVerifyCode() : fixed;
    const std::string token = call.server.world.StartVerification(code, call.request.peer,
                                                                  call.Cookie(kVerifyCookie));
    if (!token.empty()) reply.SetCookie(std::string(kVerifyCookie) + "=" + token + "; Path=/");
    reply.headers.emplace_back("Cache-Control", "no-store");
    reply.contentType = "image/bmp";
    reply.body = VerifyPicture(code);
  });
  routes.Web("POST", "/login", Login);
}

}  // namespace floravin::server
