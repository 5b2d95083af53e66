/*
 * Checks how Set-Cookie texts enter the cookie jar and which hosts get them back. Each case stores
 * texts for a host with StoreSetCookie and reads the jar with CookiesForHost, covering scope,
 * refusals, replacement and expiry. The jar is shared state outside the fixture, so it is emptied
 * before and after each case.
 */
#include "net/cookie_jar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace floravin {
namespace {

class CookieJarTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearCookies(); }
  void TearDown() override { ClearCookies(); }

  static std::vector<std::string> NamesFor(const std::string& host) {
    std::vector<std::string> names;
    for (const Cookie& cookie : CookiesForHost(host)) names.push_back(cookie.name);
    return names;
  }
};

TEST_F(CookieJarTest, ACookieWithoutDomainBelongsToItsHostAloneOnEveryPath) {
  ASSERT_TRUE(StoreSetCookie("Game.Example.com", "sid=abc; HttpOnly"));
  const std::vector<Cookie> cookies = CookiesForHost("GAME.example.com");
  ASSERT_EQ(cookies.size(), 1u);
  // With no attributes but HttpOnly, the path falls back to "/" and expires stays 0, as no
  // lifetime was given. The host is kept in lower case.
  EXPECT_EQ(cookies[0], (Cookie{.name = "sid",
                                .value = "abc",
                                .domain = "game.example.com",
                                .includeSubdomains = false,
                                .path = "/",
                                .secure = false,
                                .httpOnly = true,
                                .expires = 0}));
  EXPECT_TRUE(CookiesForHost("www.game.example.com").empty());
  EXPECT_TRUE(CookiesForHost("example.com").empty());
}

TEST_F(CookieJarTest, ADomainCookieGoesToTheDomainAndItsSubdomains) {
  // The leading dot and the capitals go, so ".QQ.com" is kept as "qq.com". ptlogin.qq.com may set
  // it because it lies inside that domain.
  ASSERT_TRUE(StoreSetCookie("ptlogin.qq.com", "skey=@x1; domain=.QQ.com; path=/; secure"));
  const std::vector<Cookie> cookies = CookiesForHost("rose.qq.com");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].domain, "qq.com");
  EXPECT_TRUE(cookies[0].includeSubdomains);
  EXPECT_TRUE(cookies[0].secure);
  EXPECT_EQ(NamesFor("qq.com"), std::vector<std::string>{"skey"});
  // The name ends in the same letters but not at a dot, so a bare suffix comparison would let it
  // through.
  EXPECT_TRUE(CookiesForHost("notqq.com").empty());
}

TEST_F(CookieJarTest, RejectsTextsAHostMayNotSet) {
  struct Case {
    const char* host;
    const char* text;
  };
  const Case rejected[] = {
      {"a.game.com", "no-equals-sign"},        {"a.game.com", "=value-without-name"},
      {"a.game.com", "a=1; domain=other.com"},  // a domain the host is not in
      {"a.game.com", "a=1; domain=com"},        // a top-level domain
      {"10.0.0.4", "a=1; domain=0.0.4"},        // an address sets cookies for itself only
  };
  for (const Case& c : rejected) EXPECT_FALSE(StoreSetCookie(c.host, c.text)) << c.text;
  EXPECT_TRUE(CookiesForHost("a.game.com").empty());
  EXPECT_TRUE(CookiesForHost("other.com").empty());

  EXPECT_TRUE(StoreSetCookie("127.0.0.1", "a=1; domain=127.0.0.1"));
  EXPECT_EQ(NamesFor("127.0.0.1"), std::vector<std::string>{"a"});
}

TEST_F(CookieJarTest, ALaterCookieOfTheSameNameReplacesOrRemovesIt) {
  StoreSetCookie("localhost", "a=1");
  // The explicit path equals the default one, so both texts name the same cookie and the second
  // overwrites the first.
  StoreSetCookie("localhost", "a=2; path=/");
  const std::vector<Cookie> cookies = CookiesForHost("localhost");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].value, "2");

  StoreSetCookie("localhost", "b=1; Max-Age=3600");
  const std::vector<Cookie> withB = CookiesForHost("localhost");
  ASSERT_EQ(withB.size(), 2u);
  // The jar's order is not relied on here.
  const Cookie& b = withB[0].name == "b" ? withB[0] : withB[1];
  // The 100 seconds below 3600 allow for time passing between storing and checking.
  EXPECT_GT(b.expires, std::time(nullptr) + 3500);

  // A zero Max-Age and a date in the past both delete the stored cookie, and the new value is not
  // kept.
  StoreSetCookie("localhost", "a=gone; Max-Age=0");
  StoreSetCookie("localhost", "b=gone; expires=Thu, 01 Jan 1970 00:00:10 GMT");
  EXPECT_TRUE(CookiesForHost("localhost").empty());
}

TEST_F(CookieJarTest, AnOutsizedMaxAgeKeepsTheCookieForAsLongAsTheJarCanSay) {
  // The number is far above the largest signed 64-bit value (about 9.2e18), so it must be capped;
  // wrapping round could make the cookie look expired.
  ASSERT_TRUE(StoreSetCookie("localhost", "a=1; Max-Age=99999999999999999999999"));
  const std::vector<Cookie> cookies = CookiesForHost("localhost");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_GT(cookies[0].expires, std::time(nullptr) + 3600);
}

}  // namespace
}  // namespace floravin
