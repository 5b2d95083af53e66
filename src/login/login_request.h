#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/user_dialogs.h"
#include "window/window_state.h"

// The login request to the web-login server: the form, the reading of its answer, and the
// request itself with the warnings it shows.
namespace floravin {

// The static-content host named in the login form's first field (the address of the page
// the web login would show after a success).
inline constexpr std::string_view kStaticContentHost = "static.floravin.invalid";
// The paths on the web-login server.
inline constexpr std::string_view kVerifyPicturePath = "/getimage?aid=15004501&0.518484995593388";
inline constexpr std::string_view kLoginPath = "/login";

// The form body, fields in their fixed order, values inserted as they are (no escaping; the
// number is digits, checked by LoginRequest, the digest hex, the code as typed).
std::string LoginFormBody(std::string_view number, std::string_view digest,
                          std::string_view verifyCode);

// What an answer of the web-login server means, tried in this order.
enum class LoginVerdict {
  kNeedsActivation,  // "登陆成功" and "请先登陆"
  kSuccess,          // "登陆成功"
  kWrongCode,        // "您输入的验证码有误"
  kWrongPassword,    // "您输入的密码有误"
  kWrongNumber,      // "您输入的帐号不正确"
  kBusy,             // "系统繁忙"
  kFrozen,           // "我们暂时冻结了该号码"
  kNoAnswer,         // nothing at all came back (no network, time-out)
  kUnknown,          // anything else
};

// Classifies the answer text (UTF-8). An empty answer is kNoAnswer, never a success.
LoginVerdict ClassifyLoginAnswer(std::string_view answer);

// The warning shown for a verdict; empty for kSuccess.
std::string LoginWarning(LoginVerdict verdict);

// Whether a refusal with this verdict fetches a new verification picture.
bool NeedsNewPicture(LoginVerdict verdict);

inline constexpr std::string_view kMissingCodeNotice = "提示: 请您填写验证码!";
inline constexpr std::string_view kMissingCodeTitle = "提示";
// Shown (with kMissingCodeTitle) for an empty password box; nothing is sent.
inline constexpr std::string_view kMissingPasswordNotice = "请输入QQ密码";
// Title of the odd-answer report (the whole answer offered for a fault report).
inline constexpr std::string_view kOddAnswerReportTitle = "登陆服务器的回答";

// What LoginRequest works with.
struct LoginRequestContext {
  WindowState& window;                 // the login window's state (its always-on-top mode)
  UserDialogs& dialogs;                // the warnings
  std::string loginServer;             // "http://host:port" of the web-login server
  std::function<void()> fetchPicture;  // a new verification picture (empties the code box)
};

// How a login ended.
enum class LoginResult {
  kSignedIn,  // the server took it; the login cookies are in the jar
  kNotSent,   // refused before anything was sent: no code, or a number that is no account
  kRefused,   // the server refused it, or did not answer
};

// Signs in. Takes the window out of always-on-top mode, refuses an empty code with a notice
// and a number that is not an account number (base/checked_numbers.h) with the wrong-number
// warning (nothing sent), posts the form and classifies the answer; every refusal shows its
// warning, the ones the server gave fetch a new picture where they need it, and every
// refusal but the missing code and the activation case puts always-on-top back. The login
// cookies of a success stay in the process-wide cookie jar. Blocks on the network: never on
// the GUI thread.
LoginResult LoginRequest(const LoginRequestContext& context, std::string_view number,
                         std::string_view password, std::string_view verifyCode);

}  // namespace floravin
