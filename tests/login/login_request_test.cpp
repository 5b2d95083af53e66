// The login request against the local game server's web login.
#include <gtest/gtest.h>

#include <string>

#include "support/scripted_dialogs.h"
#include "login/login_request.h"
#include "login/password_digest.h"
#include "net/cookie_jar.h"
#include "net/game_call.h"
#include "net/http_client.h"
#include "server/world/world.h"
#include "support/local_server.h"
#include "window/window_state.h"

namespace floravin {
namespace {

// The world keeps account numbers as integers, while LoginRequest takes the text of the number
// box, so the tests pass "10001" there.
constexpr std::int64_t kNumber = 10001;
constexpr const char* kPassword = "rose123";

// Calls LoginRequest directly, with no LoginController in between. Each test starts with a fetched
// picture, so a code is current and pictures_ is 1: a count that is still 1 later means that no
// new picture was asked for.
class LoginRequestTest : public ::testing::Test {
 protected:
  LoginRequestTest() : server_(Options()) {
    ClearCookies();
    EXPECT_TRUE(server_.world().CreateAccount(kNumber, kPassword, "小花"));
    // Turned on before each test so that it shows whether an attempt leaves the window off top or
    // puts it back.
    window_.SetChecked(WindowState::kAlwaysOnTop, true);
    FetchPicture();
  }
  ~LoginRequestTest() override { ClearCookies(); }

  static test::LocalServer::Options Options() {
    test::LocalServer::Options options;
    options.fixedCode = "ABCD";
    return options;
  }

  // What the login window's picture fetch does: a new picture, and with it a new code.
  void FetchPicture() {
    // Counts the requests made, whether or not the server answers them.
    ++pictures_;
    HttpRequest(server_.BaseUrl() + std::string(kVerifyPicturePath));
  }

  // Makes one attempt with the fixture's window and dialogs. The callback is how LoginRequest asks
  // for a new picture, which pictures_ then records.
  LoginResult Login(const std::string& number, const std::string& password,
                    const std::string& code) {
    const LoginRequestContext context{window_, dialogs_, server_.BaseUrl(),
                                      [this] { FetchPicture(); }};
    return LoginRequest(context, number, password, code);
  }

  // Takes a pointer to member so that one helper can set frozen or needsActivation. The changed
  // account has to be handed back through UpdateAccount. A failed ASSERT here leaves only this
  // helper; the calling test goes on.
  void SetFlag(bool server::Account::*flag) {
    auto account = server_.world().FindAccount(kNumber);
    ASSERT_TRUE(account);
    (*account).*flag = true;
    ASSERT_TRUE(server_.world().UpdateAccount(*account));
  }

  bool SignedInForGame() {
    const GameAnswer answer = GameCall(ServiceAddresses::AllAt(server_.BaseUrl()),
                                       "rosary0909_get_init_first_self", "uin=10001");
    // An empty answer counts as not signed in, so a game call that failed cannot pass for a
    // successful login.
    return !answer.Text().empty() && answer.Text().find("您还没有登录") == std::string::npos;
  }

  test::LocalServer server_;
  WindowState window_;
  ScriptedDialogs dialogs_;
  int pictures_ = 0;
};

TEST_F(LoginRequestTest, SuccessSignsInLaterGameCalls) {
  // The baseline: without it, the same check after the login would not show that the login made
  // the difference.
  EXPECT_FALSE(SignedInForGame());
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kSignedIn);
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_EQ(pictures_, 1) << "no new picture after a success";
  EXPECT_FALSE(window_.Checked(WindowState::kAlwaysOnTop)) << "stays off after a success";
  EXPECT_TRUE(SignedInForGame());
}

TEST_F(LoginRequestTest, LowerCaseCodeIsSentAsTypedAndDigestedInUpperCase) {
  EXPECT_EQ(Login("10001", kPassword, "abcd"), LoginResult::kSignedIn);
  const auto sent = server_.requests().LastTo("/login");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->method, "POST");
  // The expected body uses the same two functions as the login, so this pins which form of the
  // code goes where: ABCD into the digest, abcd into the field.
  EXPECT_EQ(sent->body, LoginFormBody("10001", PasswordDigest(kPassword, "ABCD"), "abcd"));
  EXPECT_NE(sent->body.find("&verifycode=abcd&"), std::string::npos);
}

// Each refusal the server can give: its warning, a new picture, always-on-top back on.
struct RefusalCase {
  const char* name;
  // Sets up the server for the case; left empty where the input alone brings about the refusal.
  std::function<void()> arrange;
  std::string number;
  std::string password;
  std::string code;
  std::string warning;
};

TEST_F(LoginRequestTest, RefusalsWarnFetchANewPictureAndPutTheWindowBackOnTop) {
  // The frozen flag is stored on the account and the loop does not take it back, so rows placed
  // after that one run with a frozen account. The order of the rows therefore matters.
  const RefusalCase cases[] = {
      {"wrong code", {}, "10001", kPassword, "WXYZ", "警告: 您登陆的号码-验证错误"},
      {"wrong password", {}, "10001", "rose124", "ABCD", "警告: 您登陆的号码-密码错误"},
      {"unknown number", {}, "10002", kPassword, "ABCD", "警告: 您登陆的号码-号码错误"},
      {"busy", [this] { server_.knobs().Busy("/login", 1); }, "10001", kPassword, "ABCD",
       "警告: 您登陆的号码-系统繁忙"},
      {"frozen", [this] { SetFlag(&server::Account::frozen); }, "10001", kPassword, "ABCD",
       "警告: 您登陆的号码-号码冻结"},
      // libcurl resends once on a dropped kept-alive connection: drop both.
      {"no answer", [this] { server_.knobs().Drop("/login", 2); }, "10001", kPassword, "ABCD",
       "警告: 无法连接登陆服务器,请检查网络后重试!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New dialogs for each row, so exactly one warning can be expected each time.
    ScriptedDialogs dialogs;
    const LoginRequestContext context{window_, dialogs, server_.BaseUrl(),
                                      [this] { FetchPicture(); }};
    // Calling an empty std::function throws, hence the test first.
    if (c.arrange) c.arrange();
    window_.SetChecked(WindowState::kAlwaysOnTop, true);
    const int picturesBefore = pictures_;
    EXPECT_EQ(LoginRequest(context, c.number, c.password, c.code), LoginResult::kRefused);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, c.warning);
    EXPECT_EQ(dialogs.Shown()[0].title, "") << "warnings have no title";
    EXPECT_EQ(pictures_, picturesBefore + 1);
    EXPECT_TRUE(window_.Checked(WindowState::kAlwaysOnTop));
    EXPECT_FALSE(SignedInForGame());
    // Removes what a row left unused, such as a second drop when libcurl did not resend, before it
    // can affect the next row.
    server_.knobs().Clear();
  }
}

TEST_F(LoginRequestTest, ActivationCaseWarnsWithoutANewPictureAndStaysOffTop) {
  SetFlag(&server::Account::needsActivation);
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kRefused);
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"警告: 您登陆的号码-需要激活!"});
  // Activation is reported as kRefused like the other refusals, but the count stays at the one
  // picture fetched by the constructor.
  EXPECT_EQ(pictures_, 1);
  EXPECT_FALSE(window_.Checked(WindowState::kAlwaysOnTop));
  EXPECT_FALSE(SignedInForGame());
}

TEST_F(LoginRequestTest, OddAnswerIsOfferedWholeForAFaultReport) {
  server_.knobs().Garbage("/login", 1);
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kRefused);
  const auto shown = dialogs_.Shown();
  // The warning comes first, then the report dialog with the answer.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "警告: 您登陆的号码-未知错误");
  EXPECT_EQ(shown[1].kind, ScriptedDialogs::Kind::Report);
  EXPECT_FALSE(shown[1].text.empty());
  EXPECT_EQ(pictures_, 1) << "no new picture for an odd answer";
  // Back on top, unlike after the activation case, although neither fetches a new picture.
  EXPECT_TRUE(window_.Checked(WindowState::kAlwaysOnTop));
}

TEST_F(LoginRequestTest, EmptyCodeGivesTheNoticeAndSendsNothing) {
  EXPECT_EQ(Login("10001", kPassword, ""), LoginResult::kNotSent);
  const auto shown = dialogs_.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "提示: 请您填写验证码!");
  EXPECT_EQ(shown[0].title, "提示");
  EXPECT_EQ(server_.requests().CountTo("/login"), 0u);
  EXPECT_EQ(pictures_, 1);
  // An empty code leaves the window off top, whereas a bad number, in the next test, leaves it on
  // top.
  EXPECT_FALSE(window_.Checked(WindowState::kAlwaysOnTop));
}

TEST_F(LoginRequestTest, ANumberThatIsNoAccountNumberIsRefusedWithoutSending) {
  // Only a plain positive number passes. 1000l ends in a letter, 10001&p=x would add a field
  // because the form inserts values as they are, and 9223372036854775808 is one more than a signed
  // 64-bit integer can hold.
  for (const char* number : {"", "abc", "1000l", " 10001", "10001&p=x", "-10001", "0",
                             "9223372036854775808"}) {
    SCOPED_TRACE(number);
    ScriptedDialogs dialogs;
    const LoginRequestContext context{window_, dialogs, server_.BaseUrl(),
                                      [this] { FetchPicture(); }};
    window_.SetChecked(WindowState::kAlwaysOnTop, true);
    EXPECT_EQ(LoginRequest(context, number, kPassword, "ABCD"), LoginResult::kNotSent);
    EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"警告: 您登陆的号码-号码错误"});
    EXPECT_TRUE(window_.Checked(WindowState::kAlwaysOnTop));
  }
  EXPECT_EQ(server_.requests().CountTo("/login"), 0u);
  EXPECT_EQ(pictures_, 1) << "the code shown is still good";
  // The code was not used up: it still signs in.
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kSignedIn);
}

// An empty password box sends nothing and says what is missing; the code is not used up.
TEST_F(LoginRequestTest, AnEmptyPasswordGetsTheNoticeAndSendsNothing) {
  ScriptedDialogs dialogs;
  const LoginRequestContext context{window_, dialogs, server_.BaseUrl(),
                                    [this] { FetchPicture(); }};
  EXPECT_EQ(LoginRequest(context, "10001", "", "ABCD"), LoginResult::kNotSent);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].text, "请输入QQ密码");
  // Notices about a missing input carry this title; the warnings about a refusal have none.
  EXPECT_EQ(dialogs.Shown()[0].title, "提示");
  EXPECT_EQ(server_.requests().CountTo("/login"), 0u);
  EXPECT_EQ(pictures_, 1) << "the code shown is still good";
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kSignedIn);
}

TEST_F(LoginRequestTest, ACodeServesOneAttemptOnly) {
  EXPECT_EQ(Login("10001", "wrong", "ABCD"), LoginResult::kRefused);
  // The refusal fetched a new picture, and with it a new code.
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kSignedIn);
  // No new picture after the success: the code shown is spent.
  EXPECT_EQ(Login("10001", kPassword, "ABCD"), LoginResult::kRefused);
  // The wrong password left a warning of its own earlier, so only the last text is compared.
  EXPECT_EQ(dialogs_.Texts().back(), "警告: 您登陆的号码-验证错误");
}

}  // namespace
}  // namespace floravin
