// The local server's web login: the verification picture and the login form.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "http_test_client.h"
#include "login/login_request.h"
#include "login/password_digest.h"
#include "server/world/verify_picture.h"
#include "server/world/world.h"
#include "support/local_server.h"
#include "text/text_ops.h"

namespace floravin::test {
namespace {

// Drives the web login of a local server over HTTP and checks the answers a browser would see. A
// Visitor first fetches a picture, whose cookie ties a code to it, then posts the number, a digest
// made from password and code, and the typed code. The order matters because a login attempt uses
// the code up, so a further attempt needs a new picture. The tests compare the page text with the
// server's world, and move the server's clock by hand to walk through the waits that wrong
// passwords bring. The picture itself is checked separately, by reading its bitmap bytes.
constexpr char kPicturePath[] = "/getimage?aid=15004501&0.518484995593388";

// One browser-like visitor of the web login: keeps the verification cookie it was given.
class Visitor {
 public:
  // address: the loopback address the visitor comes from ("127.0.0.2"); empty: 127.0.0.1.
  explicit Visitor(const std::string& baseUrl, std::string address = {}) : client_(baseUrl) {
    if (!address.empty()) client_.SetSourceAddress(std::move(address));
  }

  // Sends the cookie of the last picture, if there is one, so the server can replace that code
  // instead of adding another. When the request fails, the old cookie stays.
  std::optional<HttpReply> FetchPicture() {
    HttpHeaders headers;
    if (!cookie_.empty()) headers.emplace_back("Cookie", cookie_);
    auto result = client_.Get(kPicturePath, headers);
    if (result) {
      const std::string setCookie = result->Header("Set-Cookie");
      // Keeps the name=value part and drops the attributes after the first semicolon. Without a
      // semicolon, find gives npos and the whole text is kept.
      cookie_ = setCookie.substr(0, setCookie.find(';'));
    }
    return result;
  }
  // The form values go in unescaped, so callers must pass text that needs no URL encoding. The
  // cookie is left as it was, so a second call without a new picture presents the same, already
  // used token.
  std::optional<HttpReply> Login(const std::string& number, const std::string& digest,
                        const std::string& code) {
    HttpHeaders headers;
    if (!cookie_.empty()) headers.emplace_back("Cookie", cookie_);
    return client_.Post("/login", headers, "u=" + number + "&p=" + digest + "&verifycode=" + code,
                        "application/x-www-form-urlencoded");
  }
  // The token of the last picture.
  std::string Token() const { return cookie_.substr(cookie_.find('=') + 1); }
  // Forgets the picture's cookie, as a client without a cookie jar.
  void DropCookie() { cookie_.clear(); }
  // Picture, then login with the password's digest for the code.
  std::string SignIn(const std::string& number, const std::string& password,
                     const std::string& code) {
    // A new picture for each attempt, since the last attempt spent its code. The two fallback
    // texts match no page text the tests look for, so a lost connection shows up as a failed
    // expectation.
    if (!FetchPicture()) return "no picture";
    const auto result = Login(number, PasswordDigest(password, code), code);
    return result ? result->body : "no answer";
  }

 private:
  HttpTestClient client_;
  // The name=value text of the last picture's cookie, ready to send back; empty until the first
  // picture and after DropCookie.
  std::string cookie_;
};

// Reads four bytes, lowest first, by starting at the highest: 82 00 00 00 in hex gives 130. The
// caller must make sure that at + 3 lies inside the string.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Without the cast a byte of 0x80 or more could be sign-extended where char is signed, and would
  // spoil the higher bits.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Pixels dark enough to be the ink of a character (the background and lines are lighter).
int InkPixels(const std::string& bmp) {
  // In a bitmap header the width is at byte 18, the height at byte 22 and the start of the pixel
  // data at byte 10.
  const std::uint32_t width = Le32(bmp, 18);
  const std::uint32_t height = Le32(bmp, 22);
  // Bitmap rows are padded to a multiple of four bytes. A width of 130 needs 390 bytes, so (390 +
  // 3) / 4 * 4 gives 392; leaving out the padding would shift each further row by two bytes.
  const std::uint32_t rowSize = (width * 3 + 3) / 4 * 4;
  int ink = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = Le32(bmp, 10) + y * rowSize + x * 3;
      // Pixels are stored blue, green, red.
      const auto b = static_cast<unsigned char>(bmp[at]);
      const auto g = static_cast<unsigned char>(bmp[at + 1]);
      const auto r = static_cast<unsigned char>(bmp[at + 2]);
      if (r < 135 && g < 90 && b < 135) ++ink;
    }
  }
  return ink;
}

TEST(VerifyPicture, IsABitmapOfTheBoxSizeWithTheCharactersInked) {
  const std::string picture = server::VerifyPicture("KXPW");
  // 14 bytes of file header and 40 of picture header must be there before Le32 may read from them,
  // hence ASSERT.
  ASSERT_GE(picture.size(), 54u);
  EXPECT_EQ(picture.substr(0, 2), "BM");
  EXPECT_EQ(Le32(picture, 18), 130u);
  EXPECT_EQ(Le32(picture, 22), 45u);
  // Four 5 x 7 glyphs of 3 x 3 blocks: well over a hundred pixels of ink, none without them.
  EXPECT_GT(InkPixels(picture), 4 * 12 * 9);
  // An empty text still gives a readable picture; the small allowance is for stray dark pixels
  // that are not characters.
  EXPECT_LT(InkPixels(server::VerifyPicture("")), 40);
  EXPECT_NE(server::VerifyPicture("KXPW"), picture) << "drawn afresh each time";
}

TEST(VerifyPicture, FontCoversLettersAndDigits) {
  for (char c = 'A'; c <= 'Z'; ++c) EXPECT_TRUE(server::VerifyFontHas(c)) << c;
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(server::VerifyFontHas(c)) << c;
  EXPECT_TRUE(server::VerifyFontHas('k'));
  // A character outside the font, so that a check which accepts everything would fail here.
  EXPECT_FALSE(server::VerifyFontHas('#'));
}

class LoginRoutesTest : public ::testing::Test {
 protected:
  LoginRoutesTest() : server_(Options()) {
    // EXPECT, because ASSERT returns from the function and cannot be used in a constructor.
    EXPECT_TRUE(server_.world().CreateAccount(10001, "rose123", "小花"));
  }
  static LocalServer::Options Options() {
    LocalServer::Options options;
    // With a known code the tests can compute the digest without reading the picture.
    options.fixedCode = "ABCD";
    return options;
  }
  LocalServer server_;
};

TEST_F(LoginRoutesTest, PictureBindsAFreshCodeToTheCaller) {
  LocalServer random;  // no fixed code
  Visitor one(random.BaseUrl());
  const auto picture = one.FetchPicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Header("Content-Type"), "image/bmp");
  EXPECT_EQ(picture->body.substr(0, 2), "BM");
  const std::string setCookie = picture->Header("Set-Cookie");
  // rfind from position 0 acts as a "starts with" test. The name and its equals sign are 14
  // characters, which the substr below relies on.
  ASSERT_EQ(setCookie.rfind("verifysession=", 0), 0u);
  const auto code = random.world().VerificationCode(setCookie.substr(14, setCookie.find(';') - 14));
  ASSERT_TRUE(code);
  ASSERT_EQ(code->size(), 4u);
  // Characters that are easily mistaken for one another, 0 with O and 1 with I, must not occur in
  // a drawn code.
  for (char c : *code) EXPECT_EQ(std::string("0O1I").find(c), std::string::npos) << c;
}

TEST_F(LoginRoutesTest, SuccessSetsTheLoginCookiesThatSignInGameCalls) {
  Visitor visitor(server_.BaseUrl());
  ASSERT_TRUE(visitor.FetchPicture());
  // The code is typed in lower case while the digest is built with the upper-case one: the typed
  // code is matched without regard to case.
  const auto result = visitor.Login("10001", PasswordDigest("rose123", "ABCD"), "abcd");
  ASSERT_TRUE(result);
  EXPECT_TRUE(Contains(result->body, "登陆成功"));
  EXPECT_FALSE(Contains(result->body, "请先登陆"));
  EXPECT_EQ(result->Header("Content-Type"), "text/html; charset=utf-8");
  std::string cookies;
  // Each cookie comes in its own Set-Cookie header; their name=value parts are joined with "; "
  // into one Cookie header text.
  for (std::size_t i = 0; i < result->HeaderCount("Set-Cookie"); ++i) {
    const std::string line = result->Header("Set-Cookie", i);
    cookies += (cookies.empty() ? "" : "; ") + line.substr(0, line.find(';'));
  }
  EXPECT_EQ(server_.world().SignedInUin(cookies), 10001);
}

TEST_F(LoginRoutesTest, EachRefusalInItsSituation) {
  Visitor visitor(server_.BaseUrl());
  EXPECT_TRUE(Contains(visitor.SignIn("10001", "rose123", "ABCE"), "您输入的验证码有误"));
  EXPECT_TRUE(Contains(visitor.SignIn("10001", "rose124", "ABCD"), "您输入的密码有误"));
  EXPECT_TRUE(Contains(visitor.SignIn("10002", "rose123", "ABCD"), "您输入的帐号不正确"));
  // A number that is not numeric gets the same answer as an unknown one.
  EXPECT_TRUE(Contains(visitor.SignIn("abc", "rose123", "ABCD"), "您输入的帐号不正确"));

  // Without a picture there is no code to type.
  Visitor stranger(server_.BaseUrl());
  const auto blind = stranger.Login("10001", PasswordDigest("rose123", "ABCD"), "ABCD");
  ASSERT_TRUE(blind);
  EXPECT_TRUE(Contains(blind->body, "您输入的验证码有误"));

  // This is a copy; a changed flag reaches the server through UpdateAccount.
  auto account = *server_.world().FindAccount(10001);
  account.frozen = true;
  ASSERT_TRUE(server_.world().UpdateAccount(account));
  EXPECT_TRUE(Contains(visitor.SignIn("10001", "rose123", "ABCD"), "我们暂时冻结了该号码"));
  EXPECT_TRUE(Contains(visitor.SignIn("10001", "wrong", "ABCD"), "您输入的密码有误"))
      << "a frozen account tells nothing to a wrong password";

  account.frozen = false;
  account.needsActivation = true;
  ASSERT_TRUE(server_.world().UpdateAccount(account));
  // An account awaiting activation gets both texts in one page, so the success text alone does not
  // tell it from a full login.
  const std::string activation = visitor.SignIn("10001", "rose123", "ABCD");
  EXPECT_TRUE(Contains(activation, "登陆成功"));
  EXPECT_TRUE(Contains(activation, "请先登陆"));

  server_.knobs().Busy("/login", 1);
  EXPECT_TRUE(Contains(visitor.SignIn("10001", "rose123", "ABCD"), "系统繁忙"));
}

TEST_F(LoginRoutesTest, ACodeIsSpentByTheAttemptThatUsesIt) {
  Visitor visitor(server_.BaseUrl());
  ASSERT_TRUE(visitor.FetchPicture());
  const std::string digest = PasswordDigest("rose123", "ABCD");
  EXPECT_TRUE(Contains(visitor.Login("10001", "0000", "ABCD")->body, "您输入的密码有误"));
  // The right digest is refused for its code, which shows that a wrong password has already used
  // the code up.
  EXPECT_TRUE(Contains(visitor.Login("10001", digest, "ABCD")->body, "您输入的验证码有误"));
  ASSERT_TRUE(visitor.FetchPicture());
  EXPECT_TRUE(Contains(visitor.Login("10001", digest, "ABCD")->body, "登陆成功"));
}

// The Cookie header text of the login cookies an answer sets.
std::string LoginCookies(const std::optional<HttpReply>& result) {
  std::string cookies;
  // No answer gives an empty cookie text.
  if (!result) return cookies;
  for (std::size_t i = 0; i < result->HeaderCount("Set-Cookie"); ++i) {
    const std::string line = result->Header("Set-Cookie", i);
    cookies += (cookies.empty() ? "" : "; ") + line.substr(0, line.find(';'));
  }
  return cookies;
}

TEST_F(LoginRoutesTest, AFreshLoginEndsTheAccountsOlderLogins) {
  Visitor home(server_.BaseUrl());
  Visitor elsewhere(server_.BaseUrl());
  const std::string digest = PasswordDigest("rose123", "ABCD");
  ASSERT_TRUE(home.FetchPicture());
  const std::string first = LoginCookies(home.Login("10001", digest, "ABCD"));
  ASSERT_EQ(server_.world().SignedInUin(first), 10001);
  ASSERT_TRUE(elsewhere.FetchPicture());
  const std::string second = LoginCookies(elsewhere.Login("10001", digest, "ABCD"));
  EXPECT_EQ(server_.world().SignedInUin(second), 10001);
  EXPECT_FALSE(server_.world().SignedInUin(first));
}

TEST_F(LoginRoutesTest, PicturesWriteNothingToTheWorld) {
  Visitor visitor(server_.BaseUrl());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(visitor.FetchPicture());
  // Starts at -1 so that a query that yields no row fails the test instead of passing as zero.
  std::int64_t rows = -1;
  server_.world().Read([&](const server::Database& db) {
    server::Statement count = db.Prepare("SELECT COUNT(*) FROM verifications");
    if (count.Step()) rows = count.Int(0);
  });
  EXPECT_EQ(rows, 0);
  EXPECT_TRUE(Contains(visitor.SignIn("10001", "rose123", "ABCD"), "登陆成功"));
}

constexpr char kFrozenPage[] =
    "<html><head><meta charset=\"utf-8\"></head><body><script>parent.loginerroralert(\""
    "我们暂时冻结了该号码，请稍后再试。\");</script>我们暂时冻结了该号码，请稍后再试。"
    "</body></html>\n";

// A stranger's wrong guesses slow the stranger's address, never the owner at another one.
TEST_F(LoginRoutesTest, WrongPasswordsMakeTheGuessingAddressWaitLongerEachTime) {
  Visitor stranger(server_.BaseUrl(), "127.0.0.2");
  Visitor owner(server_.BaseUrl(), "127.0.0.1");
  const auto guess = [&] { return stranger.SignIn("10001", "guess", "ABCD"); };
  const auto strangerRight = [&] { return stranger.SignIn("10001", "rose123", "ABCD"); };
  // Three wrong passwords are free; the fourth is still answered as a wrong password, but starts
  // the wait.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Contains(guess(), "您输入的密码有误")) << i;

  // The fourth started a wait of 2 s: refused, the right password too, with the answer the
  // client shows as a frozen number.
  const std::string refused = strangerRight();
  EXPECT_EQ(refused, kFrozenPage);
  EXPECT_EQ(ClassifyLoginAnswer(refused), LoginVerdict::kFrozen);
  // A guess made during the wait does not lengthen the run: the next one counted below is the
  // fifth, with 4 s.
  EXPECT_EQ(guess(), refused) << "guessing on tells nothing";
  EXPECT_TRUE(Contains(owner.SignIn("10001", "rose123", "ABCD"), "登陆成功"))
      << "the owner, from another address, is not held up";

  server_.clock().Advance(std::chrono::seconds(2));
  EXPECT_TRUE(Contains(guess(), "您输入的密码有误"));  // the fifth: 4 s
  // Three of the four seconds have passed, so even the right password is refused; one more second
  // lets it through.
  server_.clock().Advance(std::chrono::seconds(3));
  EXPECT_EQ(strangerRight(), refused);
  server_.clock().Advance(std::chrono::seconds(1));
  EXPECT_TRUE(Contains(strangerRight(), "登陆成功"));
  EXPECT_TRUE(Contains(guess(), "您输入的密码有误")) << "the right password ended the run";
  // Had the run gone on, the guess before this one would have started a new wait and this one
  // would get the frozen page.
  EXPECT_TRUE(Contains(guess(), "您输入的密码有误"));
}

// Guessing spread over many addresses slows the account itself, for every address.
TEST_F(LoginRoutesTest, WrongPasswordsFromManyAddressesMakeTheAccountWait) {
  // Five addresses with two guesses each make ten, while no address reaches the four that would
  // slow it by itself.
  for (int i = 2; i <= 6; ++i) {
    Visitor guesser(server_.BaseUrl(), "127.0.0." + std::to_string(i));
    for (int j = 0; j < 2; ++j) {
      EXPECT_TRUE(Contains(guesser.SignIn("10001", "guess", "ABCD"), "您输入的密码有误"));
    }
  }
  Visitor owner(server_.BaseUrl(), "127.0.0.1");
  EXPECT_TRUE(Contains(owner.SignIn("10001", "rose123", "ABCD"), "登陆成功"))
      << "ten wrong passwords are free";
  for (int i = 2; i <= 7; ++i) {
    Visitor guesser(server_.BaseUrl(), "127.0.0." + std::to_string(i));
    // The answers are not checked, since they change once the wait has begun.
    for (int j = 0; j < 2; ++j) guesser.SignIn("10001", "guess", "ABCD");
  }
  EXPECT_EQ(owner.SignIn("10001", "rose123", "ABCD"), kFrozenPage) << "eleven are not";
  ASSERT_TRUE(server_.world().CreateAccount(10002, "lily", "百合"));
  EXPECT_TRUE(Contains(owner.SignIn("10002", "lily", "ABCD"), "登陆成功")) << "only that account";
  server_.clock().Advance(std::chrono::seconds(4));
  EXPECT_TRUE(Contains(owner.SignIn("10001", "rose123", "ABCD"), "登陆成功"));
}

// One client's flood of pictures pushes out its own codes, never another client's.
TEST_F(LoginRoutesTest, APictureFloodPushesOutOnlyTheFloodersOwnCodes) {
  Visitor user(server_.BaseUrl(), "127.0.0.1");
  ASSERT_TRUE(user.FetchPicture());
  Visitor flooder(server_.BaseUrl(), "127.0.0.2");
  ASSERT_TRUE(flooder.FetchPicture());
  const std::string firstOfFlood = flooder.Token();
  // With the first picture this makes 81 codes from one address, more than the 64 it may hold, so
  // the oldest 17 are pushed out.
  for (int i = 0; i < 80; ++i) {
    // With the cookie kept, each picture would replace the last code and the address would never
    // fill up.
    flooder.DropCookie();  // a new client each time, as far as cookies tell
    ASSERT_TRUE(flooder.FetchPicture());
  }
  EXPECT_FALSE(server_.world().VerificationCode(firstOfFlood));
  EXPECT_EQ(server_.world().VerificationCode(flooder.Token()), "ABCD");
  EXPECT_TRUE(Contains(user.Login("10001", PasswordDigest("rose123", "ABCD"), "ABCD")->body,
                       "登陆成功"));
}

// A client that asks for another picture sends the cookie of the last one: the new code
// takes the old one's place.
TEST_F(LoginRoutesTest, AnotherPictureForTheSameCookieReplacesItsCode) {
  Visitor visitor(server_.BaseUrl());
  ASSERT_TRUE(visitor.FetchPicture());
  const std::string first = visitor.Token();
  ASSERT_TRUE(visitor.FetchPicture());
  // A new token is issued too; the old one is not given a new code.
  EXPECT_NE(visitor.Token(), first);
  EXPECT_FALSE(server_.world().VerificationCode(first));
  EXPECT_EQ(server_.world().VerificationCode(visitor.Token()), "ABCD");
}

TEST(LoginRoutesRegister, UnknownNumberIsCreatedAtItsFirstLoginOnlyWhenAsked) {
  LocalServer::Options options;
  options.fixedCode = "ABCD";
  {
    LocalServer closed(options);
    Visitor visitor(closed.BaseUrl());
    EXPECT_TRUE(Contains(visitor.SignIn("30003", "lily", "ABCD"), "您输入的帐号不正确"));
    // The refused login must not leave an account behind.
    EXPECT_FALSE(closed.world().FindAccount(30003));
  }
  options.registerOnLogin = true;
  LocalServer open(options);
  Visitor visitor(open.BaseUrl());
  EXPECT_TRUE(Contains(visitor.SignIn("30003", "lily", "ABCD"), "登陆成功"));
  const auto account = open.world().FindAccount(30003);
  ASSERT_TRUE(account);
  EXPECT_FALSE(account->nickname.empty());
  // Once the account has a password, it is checked.
  ASSERT_TRUE(open.world().SetPassword(30003, "lily"));
  EXPECT_TRUE(Contains(visitor.SignIn("30003", "lily", "ABCD"), "登陆成功"));
  // Registering on login applies to unknown numbers; it does not let a wrong password into an
  // existing account.
  EXPECT_TRUE(Contains(visitor.SignIn("30003", "rose", "ABCD"), "您输入的密码有误"));
}

}  // namespace
}  // namespace floravin::test
