/*
 * Turns a number, password and code into one form post and the server's text answer into a verdict
 * that steers what the user sees next. LoginRequest drives it: local checks come first, so a
 * refused input costs no request, then the digest and form are built, posted, and the answer is
 * classified. The verdict alone picks the warning and decides between a new picture and a report
 * of the raw answer. Nothing is kept between calls here; window, dialogs and picture fetching are
 * reached through the context.
 */
#include "login/login_request.h"

#include "base/checked_numbers.h"
#include "login/password_digest.h"
#include "net/http_client.h"
#include "text/response_text.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

// The address of the page the web login shows after a success, URL-encoded, then the fixed
// fields up to the number.
constexpr std::string_view kFormHeadBeforeHost = "u1=http%3A%2F%2F";
// Continues the u1 value, so the host must come directly before it, and ends in "&u=" so that the
// number can follow at once.
constexpr std::string_view kFormHeadAfterHost =
    "%2Fqzone%2Ftoolbar%2Floginsucc.html%3Fpara%3DblogComment&fp=loginerroralert&h=1&u=";

}  // namespace

std::string LoginFormBody(std::string_view number, std::string_view digest,
                          std::string_view verifyCode) {
  std::string body;
  body += kFormHeadBeforeHost;
  body += kStaticContentHost;
  body += kFormHeadAfterHost;
  body += number;
  body += "&p=";
  body += digest;
  body += "&verifycode=";
  body += verifyCode;
  body += "&aid=15000101&from_ui=1";
  return body;
}

LoginVerdict ClassifyLoginAnswer(std::string_view answer) {
  if (answer.empty()) return LoginVerdict::kNoAnswer;
  // An activation answer holds the success phrase too, so "请先登陆" is looked for inside this branch;
  // testing "登陆成功" alone would count such an answer as signed in.
  if (Contains(answer, "登陆成功")) {
    return Contains(answer, "请先登陆") ? LoginVerdict::kNeedsActivation : LoginVerdict::kSuccess;
  }
  // The first phrase found wins: an answer naming both a wrong code and a wrong password gives
  // kWrongCode.
  if (Contains(answer, "您输入的验证码有误")) return LoginVerdict::kWrongCode;
  if (Contains(answer, "您输入的密码有误")) return LoginVerdict::kWrongPassword;
  if (Contains(answer, "您输入的帐号不正确")) return LoginVerdict::kWrongNumber;
  if (Contains(answer, "系统繁忙")) return LoginVerdict::kBusy;
  if (Contains(answer, "我们暂时冻结了该号码")) return LoginVerdict::kFrozen;
  return LoginVerdict::kUnknown;
}

std::string LoginWarning(LoginVerdict verdict) {
  switch (verdict) {
    case LoginVerdict::kNeedsActivation:
      return "警告: 您登陆的号码-需要激活!";
    case LoginVerdict::kSuccess:
      return {};
    case LoginVerdict::kWrongCode:
      return "警告: 您登陆的号码-验证错误";
    case LoginVerdict::kWrongPassword:
      return "警告: 您登陆的号码-密码错误";
    case LoginVerdict::kWrongNumber:
      return "警告: 您登陆的号码-号码错误";
    case LoginVerdict::kBusy:
      return "警告: 您登陆的号码-系统繁忙";
    case LoginVerdict::kFrozen:
      return "警告: 您登陆的号码-号码冻结";
    case LoginVerdict::kNoAnswer:
      return "警告: 无法连接登陆服务器,请检查网络后重试!";
    case LoginVerdict::kUnknown:
      return "警告: 您登陆的号码-未知错误";
  }
  // Reached only for a value outside the enum. As the switch has no default, a compiler can warn
  // when a new verdict has no text.
  return {};
}

bool NeedsNewPicture(LoginVerdict verdict) {
  switch (verdict) {
    case LoginVerdict::kWrongCode:
    case LoginVerdict::kWrongPassword:
    case LoginVerdict::kWrongNumber:
    case LoginVerdict::kBusy:
    case LoginVerdict::kFrozen:
    case LoginVerdict::kNoAnswer:  // the code shown may have lapsed meanwhile
      return true;
    // LoginRequest returns on kSuccess and kNeedsActivation before asking, so from there only
    // kUnknown ends up here.
    default:
      return false;
  }
}

LoginResult LoginRequest(const LoginRequestContext& context, std::string_view number,
                         std::string_view password, std::string_view verifyCode) {
  // Out of always-on-top mode, so that the boxes below are not hidden behind the window.
  context.window.SetChecked(WindowState::kAlwaysOnTop, false);
  if (verifyCode.empty()) {
    context.dialogs.Message(std::string(kMissingCodeNotice), std::string(kMissingCodeTitle));
    return LoginResult::kNotSent;
  }
  const auto account = CheckedAccountNumber(number);
  if (!account) {
    // The code shown was not used: no new picture.
    context.dialogs.Message(LoginWarning(LoginVerdict::kWrongNumber));
    context.window.SetChecked(WindowState::kAlwaysOnTop, true);
    return LoginResult::kNotSent;
  }
  if (password.empty()) {
    // As with the number, the code shown stays good for the next try.
    context.dialogs.Message(std::string(kMissingPasswordNotice), std::string(kMissingCodeTitle));
    context.window.SetChecked(WindowState::kAlwaysOnTop, true);
    return LoginResult::kNotSent;
  }

  // The number is written out from the checked value, not from the typed text. Digest and form
  // must get the same verifyCode, since the digest is bound to it.
  const std::string body =
      LoginFormBody(std::to_string(*account), PasswordDigest(password, verifyCode), verifyCode);
  // The phrases are compared as UTF-8 bytes, so the answer has to be converted before it is
  // classified.
  const std::string answer = Utf8ResponseText(
      HttpRequest(context.loginServer + std::string(kLoginPath), "POST", {}, {}, body));
  const LoginVerdict verdict = ClassifyLoginAnswer(answer);
  // A success shows no box and leaves always-on-top off.
  if (verdict == LoginVerdict::kSuccess) return LoginResult::kSignedIn;

  context.dialogs.Message(LoginWarning(verdict));
  if (verdict == LoginVerdict::kNeedsActivation) return LoginResult::kRefused;
  if (NeedsNewPicture(verdict)) {
    // fetchPicture may be unset, and calling an empty std::function throws.
    if (context.fetchPicture) context.fetchPicture();
  } else {
    context.dialogs.ShowReport(std::string(kOddAnswerReportTitle), answer);
  }
  context.window.SetChecked(WindowState::kAlwaysOnTop, true);
  return LoginResult::kRefused;
}

}  // namespace floravin
