// The game's page at "/" and its data at "/garden.json", fetched over loopback as a browser
// would: signed in by the login cookies, or not.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "http_test_client.h"
#include "support/garden_world.h"
#include "support/local_server.h"

namespace floravin::test {
namespace {

using namespace std::chrono_literals;
using server::Need;

constexpr std::int64_t kPlayer = 10001;

// What a browser holding cookie gets for path.
std::optional<HttpReply> Get(LocalServer& server, const std::string& path, const std::string& cookie) {
  // A new client for each request carries nothing over, so the cookie passed in is the only login
  // the server sees.
  HttpTestClient client(server.BaseUrl());
  client.SetReadTimeout(10);
  HttpHeaders headers;
  // An empty cookie sends no Cookie line at all, which is how a browser without cookies behaves.
  if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
  return client.Get(path, headers);
}

// The search resumes one character after the start of each hit, so overlapping hits would count
// too: "aa" occurs twice in "aaa".
std::size_t Occurrences(const std::string& text, std::string_view what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Each test starts with player 10001, called 花匠 and holding 2345 gold, already signed in on a
// server of its own.
class GardenPageTest : public ::testing::Test {
 protected:
  GardenPageTest() {
    garden.Player(kPlayer, "花匠", 2345);
    cookie = server.SignIn(kPlayer);
  }

  LocalServer server;
  // Must stay below server, since members are built in the order they are declared and this one is
  // built from it.
  GardenWorld garden{server};
  std::string cookie;
};

TEST_F(GardenPageTest, WithoutALiveLoginThePageSaysNotSignedInAndTheDataIsRefused) {
  const std::string otherCookie = server.SignIn(20002);
  // Runs from "skey=" to the end of the cookie text, which leaves out the uin part in front of it.
  const std::string skey = cookie.substr(cookie.find("skey="));
  // The cookie is taken while the login is live and the login is ended afterwards, so this case
  // differs from a made-up key: it did work once.
  const std::string endedCookie = server.SignIn(30003);
  server.world().EndLoginsOf(30003);
  struct Case {
    const char* what;
    std::string cookie;
  };
  // Each case breaks one thing: no cookie, an unknown key, a key without its number, a live key
  // under the wrong number, and a login that is over. In the uin cookie the number 10001 is padded
  // to ten digits behind an "o".
  const Case cases[] = {
      {"no cookie", ""},
      {"a made-up skey", "uin=o0000010001; skey=@abcdefghi"},
      {"the skey alone", skey},
      {"another player's skey under this number", "uin=o0000010001; " +
                                                      otherCookie.substr(otherCookie.find("skey="))},
      {"an ended login", endedCookie},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto page = Get(server, "/", c.cookie);
    ASSERT_TRUE(page);
    // The refusal is told in the page's text, while the status stays 200.
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<h2 style=\"margin:0 0 8px;color:#b03a62\">您还没有登录</h2>"),
              std::string::npos)
        << page->body;
    // Neither the nickname nor the element that carries the garden's data may appear, so the page
    // gives nothing of the garden away.
    EXPECT_EQ(page->body.find("花匠"), std::string::npos);
    EXPECT_EQ(page->body.find("garden-state"), std::string::npos);

    const auto data = Get(server, "/garden.json", c.cookie);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Header("Content-Type"), "application/json; charset=utf-8");
    // The body is compared whole, so no player or plot data can follow the refusal.
    EXPECT_EQ(data->body, "{\"result\":-1,\"resultstr\":\"您还没有登录\"}");
  }
}

// One plot of each kind, read at the server's moment and 70 minutes later.
TEST_F(GardenPageTest, TheDataListsTheProfileAndEveryPlotWithItsTimesFromTheServerClock) {
  garden.EditPlayer(kPlayer, [](server::Account& account) {
    // 150 experience reads as level 1 with the next level at 300. 30 charm reads as level 3, one
    // point short of the next level at 31, which checks the edge of a level.
    account.experice = 150;
    account.charmtotal = 30;
  });
  // Gives five plots of land and one of water; the water plot comes last, as number 6.
  garden.GardenSize(kPlayer, 6, 1);
  // At 100 minutes the plant is past 60 but not 180, so it is in stage 2. The next stage is 80
  // minutes away, 4800 seconds, and ripeness at 600 is 500 minutes away, 30000 seconds.
  garden.Sow(kPlayer, 1, 216, garden.MinutesAgo(100));  // 牵牛花: stages at 60, 180, 360, 600
  garden.SetNeed(kPlayer, 1, Need::kPests);
  garden.SetNeed(kPlayer, 1, Need::kWeeds);
  // The expected witherIn of 41400 seconds is 690 minutes, which together with the 30 given here
  // makes 720.
  garden.Ripe(kPlayer, 2, 550, 30);  // 四季红玫瑰, a crop of 40
  // Two stolen from a crop of 40 leave 38, and the note repeats the stolen count.
  garden.Theft(kPlayer, 2, kSomeThief, 2);
  garden.Withered(kPlayer, 3, 216);
  // A harvested plot shares the phase "withered" and stage 0 with the withered one on plot 3; only
  // the note tells them apart.
  garden.Harvested(kPlayer, 4, 233);  // 梅花

  const auto data = Get(server, "/garden.json", cookie);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->status, 200);
  // The times in the answer are seconds counted from servertime, so a stored copy would be wrong
  // as soon as the clock moves on.
  EXPECT_EQ(data->Header("Cache-Control"), "no-store");
  EXPECT_EQ(
      data->body,
      R"({"result":0,"resultstr":"操作成功","servertime":"2024-05-01 08:00:00",)"
      R"("player":{"uin":10001,"nickname":"花匠","gold":2345,"experience":150,"experienceLevel":1,)"
      R"("experienceNext":300,"charm":30,"charmLevel":3,"charmNext":31},"plots":[)"
      R"({"no":1,"water":false,"phase":"growing","plant":216,"name":"牵牛花","stage":2,)"
      R"("stageName":"小芽","needs":["有虫","有杂草"],"nextStageIn":4800,"ripeIn":30000,)"
      R"("witherIn":0,"crop":0,"stolen":0,"left":0,"note":""},)"
      R"({"no":2,"water":false,"phase":"ripe","plant":550,"name":"四季红玫瑰","stage":5,)"
      R"("stageName":"成熟","needs":[],"nextStageIn":0,"ripeIn":0,"witherIn":41400,"crop":40,)"
      R"("stolen":2,"left":38,"note":"被偷 2"},)"
      R"({"no":3,"water":false,"phase":"withered","plant":216,"name":"牵牛花","stage":0,)"
      R"("stageName":"枯萎","needs":[],"nextStageIn":0,"ripeIn":0,"witherIn":0,"crop":0,)"
      R"("stolen":0,"left":0,"note":"已枯萎，待锄地"},)"
      R"({"no":4,"water":false,"phase":"withered","plant":233,"name":"梅花","stage":0,)"
      R"("stageName":"枯萎","needs":[],"nextStageIn":0,"ripeIn":0,"witherIn":0,"crop":0,)"
      R"("stolen":0,"left":0,"note":"已收获，待锄地"},)"
      R"({"no":5,"water":false,"phase":"empty","plant":0,"name":"空地","stage":0,)"
      R"("stageName":"空地","needs":[],"nextStageIn":0,"ripeIn":0,"witherIn":0,"crop":0,)"
      R"("stolen":0,"left":0,"note":"可以播种"},)"
      R"({"no":6,"water":true,"phase":"empty","plant":0,"name":"水地","stage":0,)"
      R"("stageName":"水地","needs":[],"nextStageIn":0,"ripeIn":0,"witherIn":0,"crop":0,)"
      R"("stolen":0,"left":0,"note":"可种水生植物"}]})");

  // The same page later: 牵牛花 has grown into its next stage, the ripe crop is nearer to
  // withering.
  server.clock().Advance(80min);
  // After 80 more minutes the plant is exactly 180 minutes old and already in stage 3, so a stage
  // begins on its very minute. The next one at 360 is 10800 seconds off, and ripeness at 600 is
  // 25200.
  const auto later = Get(server, "/garden.json", cookie);
  ASSERT_TRUE(later);
  EXPECT_NE(later->body.find(R"("servertime":"2024-05-01 09:20:00")"), std::string::npos);
  EXPECT_NE(later->body.find(R"("name":"牵牛花","stage":3,"stageName":"嫩叶","needs":["有虫","有杂草"],)"
                             R"("nextStageIn":10800,"ripeIn":25200,)"),
            std::string::npos)
      << later->body;
  // 41400 less the 4800 seconds that passed.
  EXPECT_NE(later->body.find(R"("witherIn":36600,)"), std::string::npos) << later->body;
}

TEST_F(GardenPageTest, ThePageCarriesTheGardenForItsFirstPictureAndChecksTheLoginAsAGameCall) {
  garden.Sow(kPlayer, 1, 216, garden.MinutesAgo(100));
  // A browser may send its cookies in two header lines; a game call takes that too.
  HttpTestClient client(server.BaseUrl());
  // Everything before the first semicolon is the uin pair; the skey pair is cut out separately so
  // that each can go in its own header line.
  const std::string uin = cookie.substr(0, cookie.find(';'));
  const std::string skey = cookie.substr(cookie.find("skey="));
  const auto page = client.Get("/", {{"Cookie", uin}, {"Cookie", skey}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->Header("Cache-Control"), "no-store");
  const std::string& html = page->body;
  EXPECT_NE(html.find("<title>花匠的花园 - QQ玫瑰小镇</title>"), std::string::npos);
  EXPECT_NE(html.find(R"(<h1 id="title">花匠的花园</h1>)"), std::string::npos);
  // The ampersand in the address is written as &amp; because it stands inside an HTML attribute.
  EXPECT_NE(html.find(R"(<img id="avatar" src="/cgi/svr/face/getface?type=1&amp;uin=10001")"),
            std::string::npos);
  // The embedded data opens with the same members as /garden.json, so the page can draw the garden
  // before it asks for anything.
  EXPECT_NE(html.find(R"(<script type="application/json" id="garden-state">{"result":0,)"
                      R"("resultstr":"操作成功","servertime":"2024-05-01 08:00:00",)"
                      R"("player":{"uin":10001,"nickname":"花匠","gold":2345,)"),
            std::string::npos);
  EXPECT_NE(html.find(R"({"no":1,"water":false,"phase":"growing","plant":216,"name":"牵牛花",)"
                      R"("stage":2,"stageName":"小芽",)"),
            std::string::npos);
  EXPECT_NE(html.find(R"("no":12,"water":true,"phase":"empty")"), std::string::npos)
      << "all twelve plots of a new garden";
  // This check works here because 花匠 contains no braces; a nickname may hold "{{" itself, as the
  // next test shows.
  EXPECT_EQ(html.find("{{"), std::string::npos) << "every blank filled in";
  // No address outside the server: the page works offline.
  EXPECT_EQ(html.find("http://"), std::string::npos);
  EXPECT_EQ(html.find("https://"), std::string::npos);
  // Catches an address that leaves out its scheme, which the two searches above would miss.
  EXPECT_EQ(html.find("//cdn"), std::string::npos);
}

// A nickname is whatever its player chose: it reaches the page as text, never as markup or
// script, wherever it stands.
TEST_F(GardenPageTest, AHostileNicknameIsEscapedInTheMarkupAndInTheScriptData) {
  struct Case {
    const char* nickname;
    const char* title;  // the h1, as HTML
    const char* json;   // the nickname member inside the page's script element
    const char* data;   // the nickname member of /garden.json
    const char* never;  // what must not stand anywhere in the page
  };
  const Case cases[] = {
      {R"(</script><script>alert("x")</script><!--)",
       R"(&lt;/script&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;&lt;!--)",
       R"("nickname":"\u003c/script\u003e\u003cscript\u003ealert(\"x\")\u003c/script\u003e\u003c!--")",
       R"("nickname":"</script><script>alert(\"x\")</script><!--")", "<script>alert"},
      {R"(' onerror='alert(1) & "q")", R"(&#39; onerror=&#39;alert(1) &amp; &quot;q&quot;)",
       R"("nickname":"' onerror='alert(1) \u0026 \"q\"")",
       R"("nickname":"' onerror='alert(1) & \"q\"")", R"(alert(1) & "q")"},
      {"{{state}}\\\xE2\x80\xA8", "{{state}}\\\xE2\x80\xA8", R"("nickname":"{{state}}\\\u2028")",
       "\"nickname\":\"{{state}}\\\\\xE2\x80\xA8\"", "\xE2\x80\xA8\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nickname);
    // The same cookie serves every case, since changing the nickname leaves the login as it was.
    garden.EditPlayer(kPlayer, [&](server::Account& account) { account.nickname = c.nickname; });
    const auto page = Get(server, "/", cookie);
    ASSERT_TRUE(page);
    const std::string& html = page->body;
    EXPECT_NE(html.find(std::string("<title>") + c.title + "的花园 - QQ玫瑰小镇</title>"),
              std::string::npos)
        << html.substr(0, 400);
    EXPECT_NE(html.find(std::string(R"(<h1 id="title">)") + c.title + "的花园</h1>"),
              std::string::npos);
    EXPECT_NE(html.find(c.json), std::string::npos);
    // The third case looks for U+2028 followed by a quote, as it would stand raw at the end of a
    // JSON string. The character alone would not do, because it rightly appears in the title and
    // the h1, where 的 follows it.
    EXPECT_EQ(html.find(c.never), std::string::npos);
    // The page's own two script elements are the only ones.
    EXPECT_EQ(Occurrences(html, "<script"), 2u);
    EXPECT_EQ(Occurrences(html, "</script>"), 2u);
    EXPECT_EQ(Occurrences(html, "garden-state"), 2u) << "the state once, read once";

    const auto data = Get(server, "/garden.json", cookie);
    ASSERT_TRUE(data);
    // This answer is plain JSON outside any HTML, so <, > and & stay as they are and only the
    // quotes and backslashes are escaped.
    EXPECT_NE(data->body.find(c.data), std::string::npos) << data->body.substr(0, 200);
  }
}

}  // namespace
}  // namespace floravin::test
