/*
 * Runs the local game server on loopback and checks its answers, its login rules, the faults its
 * knobs inject, its record of requests and its start and stop. Requests go out as forms through
 * PostForm, through a client of the test's own, or as raw bytes where the exact text matters; the
 * tests then compare the answers and look into the server's world, knobs and record. Order counts
 * in many tests: a counted knob is used up by the requests it hits, an idle login is renewed by a
 * call, and an ended login stays ended.
 */
#include "server/local_game_server.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>

#include "http_test_client.h"
#include "raw_http.h"
#include "server/routes/routes.h"
#include "server/world/world.h"
#include "support/local_server.h"
#include "text/gbk.h"

namespace floravin::test {
namespace {

using namespace std::chrono_literals;

// The tests probe with this call because its answer shows the login state: the success text for a
// signed-in player, the refusal for anyone else.
constexpr char kProfilePath[] = "/cgi-bin/rosary0909_get_init_first_self";
constexpr char kProfileBody[] = "gprand=0.1897265613079071&benew0908=1&selforfriend=0";

// Each call uses a new client and so a new connection. An empty cookie sends no Cookie header at
// all, and an empty result means that no complete answer came.
std::optional<HttpReply> PostForm(const std::string& baseUrl, const std::string& path,
                         const std::string& body, const std::string& cookie = {}) {
  HttpTestClient client(baseUrl);
  client.SetReadTimeout(10);
  HttpHeaders headers;
  if (!cookie.empty()) headers.emplace_back("Cookie", cookie);
  return client.Post(path, headers, body, "application/x-www-form-urlencoded");
}

// The literals here are UTF-8 while game answers are GBK, so expected texts are converted and
// compared byte by byte.
std::string Gbk(std::string_view utf8) { return Utf8ToGbk(utf8); }

class GameCallTest : public LocalServerTest {};

TEST_F(GameCallTest, EveryGamePathWithoutLoginAnswersNotSignedInInGbk) {
  for (const std::string& path : server::KnownGamePaths()) {
    SCOPED_TRACE(path);
    const auto result = PostForm(server_.BaseUrl(), path, kProfileBody);
    ASSERT_TRUE(result);
    // The refusal travels in the body; the HTTP status is still 200.
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, Gbk(R"({"result":-1,"resultstr":"您还没有登录"})"));
  }
}

TEST_F(GameCallTest, LoginCookiesDecideWhoIsSignedIn) {
  const std::string cookie = server_.SignIn(10001);
  // The second account has a live login too, so the case that pairs its uin with the first one's
  // skey can be refused for the mismatch alone.
  server_.SignIn(10002);
  // Takes everything after "skey=" (5 characters), which relies on skey being the last cookie in
  // the string SignIn returns.
  const std::string skey = cookie.substr(cookie.find("skey=") + 5);
  const std::string notSignedIn = Gbk(R"({"result":-1,"resultstr":"您还没有登录"})");
  const std::string signedIn = Gbk("操作成功");  // the profile of the signed-in player
  const struct {
    const char* name;
    std::string cookie;
    std::string expected;
  } cases[] = {
      {"valid login", cookie, signedIn},
      {"cookies in the other order", "skey=" + skey + "; uin=o0000010001", signedIn},
      {"no uin cookie", "skey=" + skey, notSignedIn},
      {"uin of another account", "uin=o0000010002; skey=" + skey, notSignedIn},
      {"unknown skey", "uin=o0000010001; skey=@nosuchkey", notSignedIn},
      {"empty skey", "uin=o0000010001; skey=", notSignedIn},
      {"unrelated cookies", "a=1; b=2", notSignedIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = PostForm(server_.BaseUrl(), kProfilePath, kProfileBody, c.cookie);
    ASSERT_TRUE(result);
    EXPECT_NE(result->body.find(c.expected), std::string::npos) << result->body;
  }
}

TEST_F(GameCallTest, AnEndedLoginNoLongerSignsIn) {
  const std::string cookie = server_.SignIn(10001);
  // The login is ended in the world directly, so the cookie sent next is unchanged and only its
  // login is gone. The result is the number of logins ended.
  EXPECT_EQ(server_.world().EndLoginsOf(10001), 1);
  const auto result = PostForm(server_.BaseUrl(), kProfilePath, kProfileBody, cookie);
  ASSERT_TRUE(result);
  EXPECT_NE(result->body.find(Gbk("您还没有登录")), std::string::npos);
}

TEST(LocalGameServerLogins, ALoginUnusedForTwoHoursIsRefusedLikeALapsedLogin) {
  LocalServer::Options options;
  // Takes the limit from the server's own defaults, so this test fails if that default moves away
  // from the two hours assumed below.
  options.loginIdleLimit = server::ServerOptions{}.loginIdleLimit;
  LocalServer server(options);
  const std::string cookie = server.SignIn(10001);
  const auto profile = [&] {
    const auto result = PostForm(server.BaseUrl(), kProfilePath, kProfileBody, cookie);
    return result ? result->body : std::string("no answer");
  };
  server.clock().Advance(std::chrono::minutes(119));
  EXPECT_NE(profile().find(Gbk("操作成功")), std::string::npos);
  // Now 238 minutes after signing in, well over the limit, but only 119 after the last call.
  server.clock().Advance(std::chrono::minutes(119));
  EXPECT_NE(profile().find(Gbk("操作成功")), std::string::npos)
      << "idle time counts from the last call";
  // Exactly 120 minutes idle is already too long.
  server.clock().Advance(std::chrono::minutes(120));
  EXPECT_EQ(profile(), Gbk(R"({"result":-1,"resultstr":"您还没有登录"})"));
  // The clock now stands 80 minutes before the login's last accepted use. A mere comparison of
  // times would let it in again, so the refusal shows that the login itself was removed.
  server.clock().Advance(std::chrono::minutes(-200));
  EXPECT_EQ(profile(), Gbk(R"({"result":-1,"resultstr":"您还没有登录"})")) << "ended for good";
}

// The lapse knob ends the logins of the request's account before answering: that call and
// every later one of the account are refused until it signs in again; other accounts go on.
TEST(LocalGameServerLogins, TheLapseKnobEndsTheLoginOfTheRequestsAccount) {
  LocalServer server;
  const std::string first = server.SignIn(10001);
  const std::string other = server.SignIn(10002);
  const auto profile = [&](const std::string& cookie) {
    const auto result = PostForm(server.BaseUrl(), kProfilePath, kProfileBody, cookie);
    return result ? result->body : std::string("no answer");
  };
  const std::string notSignedIn = Gbk(R"({"result":-1,"resultstr":"您还没有登录"})");
  // The knob counts for one request. The second refusal below therefore comes from the missing
  // login and not from the knob.
  server.knobs().Lapse(kProfilePath, 1);

  EXPECT_EQ(profile(first), notSignedIn);
  EXPECT_EQ(profile(first), notSignedIn) << "ended for good";
  EXPECT_NE(profile(other).find(Gbk("操作成功")), std::string::npos);
  const std::string again = server.SignIn(10001);
  EXPECT_NE(profile(again).find(Gbk("操作成功")), std::string::npos) << "a new login works";
}

TEST_F(GameCallTest, UnknownPathIsNotFoundAndGameCallsNeedPost) {
  HttpTestClient client(server_.BaseUrl());
  const auto unknown = client.Post("/cgi-bin/no_such_call", "a=1", "text/plain");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
  // A known game path asked with GET gets the same 404 as an unknown one.
  const auto get = client.Get(kProfilePath);
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
}

TEST_F(GameCallTest, PostWithoutContentLengthIsAnsweredAtOnce) {
  // A POST with an empty body may carry no Content-Length at all; it has no body and must
  // not wait for one.
  const auto start = std::chrono::steady_clock::now();
  // Written out by hand because HttpTestClient adds a Content-Length to each POST.
  const std::string answer =
      RawExchange(server_.Port(), std::string("POST ") + kProfilePath +
                                      " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // A server waiting for a body would sit here until some timeout; two seconds leave room for a
  // slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(RawBody(answer), Gbk(R"({"result":-1,"resultstr":"您还没有登录"})"));
  const auto recorded = server_.requests().LastTo(kProfilePath);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->body, "");
  // The record must show the header as absent, not filled in with a zero.
  EXPECT_FALSE(recorded->HasHeader("Content-Length"));
}

TEST_F(GameCallTest, ARequestHeadThatNeverEndsIsCutOff) {
  // Endless header lines, or one endless line: the server closes the connection long before
  // the client is done, instead of holding everything in memory.
  constexpr std::size_t kFlood = 8 * 1024 * 1024;
  // Each filler line is 1,012 bytes, so this limit has to stop a growing number of headers; the
  // next call grows one single header by 4,096 bytes at a time.
  EXPECT_LT(SendUntilRefused(server_.Port(), "GET / HTTP/1.1\r\n",
                             "X-Filler: " + std::string(1000, 'a') + "\r\n", kFlood),
            kFlood);
  EXPECT_LT(SendUntilRefused(server_.Port(), "GET / HTTP/1.1\r\nX-Filler: ", std::string(4096, 'a'),
                             kFlood),
            kFlood);
  // A refused flood must not take the server down with it, so an ordinary request follows.
  EXPECT_NE(RawBody(RawExchange(server_.Port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")), "")
      << "and goes on serving";
}

TEST_F(GameCallTest, WebRoutesAnswerPlaceholders) {
  HttpTestClient client(server_.BaseUrl());
  const auto picture = client.Get("/getimage?aid=15004501&0.518484995593388");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  // A bitmap file starts with the letters BM.
  EXPECT_EQ(picture->body.substr(0, 2), "BM");
  const std::string setCookie = picture->Header("Set-Cookie");
  ASSERT_EQ(setCookie.rfind("verifysession=", 0), 0u) << setCookie;
  // "verifysession=" has 14 characters, and the token runs from there to the first semicolon.
  const std::string token = setCookie.substr(14, setCookie.find(';') - 14);
  // The token in the cookie must lead to a code kept in the world, since that is where a login
  // would look it up.
  EXPECT_TRUE(server_.world().VerificationCode(token));
  EXPECT_NE(setCookie.find("Path=/"), std::string::npos);

  // No verification cookie goes with this client's form: the code counts as wrong.
  const auto login = client.Post("/login", "u=1&p=2", "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  // The login page answers in UTF-8, unlike the game calls, so the text is compared unconverted.
  EXPECT_NE(login->body.find("您输入的验证码有误"), std::string::npos) << "UTF-8 answer";

  const auto avatar = client.Get("/cgi/svr/face/getface?type=1&uin=10001");
  ASSERT_TRUE(avatar);
  EXPECT_EQ(avatar->body.substr(0, 2), "BM");

  const auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("QQ玫瑰小镇"), std::string::npos);
}

TEST(LocalGameServerCode, FixedCodeIsTheVerificationCode) {
  LocalServer::Options options;
  options.fixedCode = "ABCD";
  LocalServer server(options);
  HttpTestClient client(server.BaseUrl());
  const auto picture = client.Get("/getimage");
  ASSERT_TRUE(picture);
  const std::string setCookie = picture->Header("Set-Cookie");
  // Cut out of the cookie as in the test above: after the 14 characters of the name, up to the
  // semicolon.
  const std::string token = setCookie.substr(14, setCookie.find(';') - 14);
  EXPECT_EQ(server.world().VerificationCode(token), "ABCD");
}

// --- Knobs

class KnobTest : public LocalServerTest {
 protected:
  // Sent without a cookie, so the undisturbed answer is the short refusal in notSignedIn_ and
  // anything else must come from a knob.
  std::optional<HttpReply> Profile() { return PostForm(server_.BaseUrl(), kProfilePath, kProfileBody); }
  const std::string notSignedIn_ = Gbk(R"({"result":-1,"resultstr":"您还没有登录"})");
};

TEST_F(KnobTest, DelayHoldsTheAnswer) {
  // The last argument is the number of requests the knob applies to; the prefix covers the game
  // calls.
  server_.knobs().Delay(300ms, "/cgi-bin/", 1);
  const auto start = std::chrono::steady_clock::now();
  const auto result = Profile();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, notSignedIn_);
  // The clock includes the connection and the answer itself, so only the lower bound is exact.
  EXPECT_GE(elapsed, 300ms);
  EXPECT_FALSE(server_.knobs().AnySet()) << "only the next request";
}

TEST_F(KnobTest, BusyAnswersSystemBusyInGbkForCountedRequests) {
  // An empty prefix matches any path, and the count of 2 leaves the third request untouched.
  server_.knobs().Busy("", 2);
  for (int i = 0; i < 2; ++i) {
    const auto result = Profile();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->body, Gbk(R"({"result":-1,"resultstr":"系统内部繁忙"})"));
  }
  const auto third = Profile();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->body, notSignedIn_);
  EXPECT_FALSE(server_.knobs().AnySet());
}

TEST_F(KnobTest, BusyOnTheLoginAnswersTheLoginBusyText) {
  server_.knobs().Busy("/login");
  HttpTestClient client(server_.BaseUrl());
  const auto login = client.Post("/login", "u=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(login);
  // The login has a busy text of its own, in UTF-8, different from the one game calls give.
  EXPECT_NE(login->body.find("系统繁忙"), std::string::npos);
}

TEST_F(KnobTest, GarbageIsNoAnswer) {
  server_.knobs().Garbage();
  const auto result = Profile();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, server::GarbageAnswerBytes());
  // The garbage must not happen to contain the refusal, or other tests could mistake it for a
  // normal answer.
  EXPECT_EQ(result->body.find(Gbk("您还没有登录")), std::string::npos);
}

TEST_F(KnobTest, ServerErrorIsStatus500WithAnHtmlPage) {
  server_.knobs().Set(server::KnobFault::kServerError, kProfilePath, 1);
  const auto result = Profile();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 500);
  EXPECT_EQ(result->Header("Content-Type"), "text/html");
  EXPECT_EQ(result->body,
            "<html><head><title>500 Internal Server Error</title></head>"
            "<body><h1>Internal Server Error</h1></body></html>");
  // The count of 1 is spent, so the same path answers normally again.
  const auto after = Profile();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->status, 200);
  EXPECT_EQ(after->body, notSignedIn_);
}

TEST_F(KnobTest, DropClosesWithoutAByte) {
  server_.knobs().Drop(kProfilePath, 1);
  // The raw exchange shows the bytes received, so a close without an answer can be told from a
  // malformed one.
  const std::string answer =
      RawExchange(server_.Port(), std::string("POST ") + kProfilePath +
                                      " HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\na=1");
  EXPECT_EQ(answer, "");
  // Checked before the next call, which would raise the count to 2.
  EXPECT_EQ(server_.requests().CountTo(kProfilePath), 1u) << "a dropped request is recorded";
  const auto after = Profile();
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, notSignedIn_);
}

TEST_F(KnobTest, PrefixLimitsWhereAKnobApplies) {
  // Without a count the knob stays on: the gain and the steal below share its prefix and both meet
  // it.
  server_.knobs().Busy("/cgi-bin/rosary0904");
  const auto profile = Profile();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->body, notSignedIn_);
  const auto gain = PostForm(server_.BaseUrl(), "/cgi-bin/rosary0904_gain", "gprand=1");
  ASSERT_TRUE(gain);
  EXPECT_NE(gain->body.find(Gbk("系统内部繁忙")), std::string::npos);
  const auto steal = PostForm(server_.BaseUrl(), "/cgi-bin/rosary0904_steal", "gprand=1");
  ASSERT_TRUE(steal);
  EXPECT_NE(steal->body.find(Gbk("系统内部繁忙")), std::string::npos) << "every request";
}

TEST_F(KnobTest, FirstMatchingFaultWinsAndClearSwitchesAllOff) {
  // Both knobs match the profile call. The one set first wins, and the other keeps its count for
  // the second request.
  server_.knobs().Garbage("/cgi-bin/", 1);
  server_.knobs().Busy("", 1);
  const auto first = Profile();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, server::GarbageAnswerBytes());
  const auto second = Profile();
  ASSERT_TRUE(second);
  EXPECT_NE(second->body.find(Gbk("系统内部繁忙")), std::string::npos)
      << "the busy knob was not used up by the request the garbage knob took";

  server_.knobs().Drop();
  // If Clear left this delay in place, the third request would take at least five seconds and miss
  // the limit below.
  server_.knobs().Delay(5s);
  server_.knobs().Clear();
  const auto start = std::chrono::steady_clock::now();
  const auto third = Profile();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->body, notSignedIn_);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

// Asks the knobs directly, without a server. The first delay that matches is taken and counted
// down, and a fault is picked independently of it, so one request can get both.
TEST(KnobRules, TakeForUsesUpOnlyWhatApplied) {
  server::Knobs knobs;
  knobs.Delay(10ms, "/a", 2);
  knobs.Delay(20ms, "/", 1);
  knobs.Drop("/b", 1);
  // Both delays match this path; "/a" was set first, gives 10 ms and has one use left, while "/"
  // keeps its own.
  auto effect = knobs.TakeFor("/a/x");
  EXPECT_EQ(effect.delay, 10ms);
  EXPECT_EQ(effect.fault, server::KnobFault::kNone);
  // "/a" does not match, so this takes the single use of "/" together with the single drop.
  effect = knobs.TakeFor("/b");
  EXPECT_EQ(effect.delay, 20ms);
  EXPECT_EQ(effect.fault, server::KnobFault::kDrop);
  // Both of those are spent, and what remains is for "/a".
  effect = knobs.TakeFor("/b");
  EXPECT_EQ(effect.delay, 0ms);
  EXPECT_EQ(effect.fault, server::KnobFault::kNone);
  EXPECT_EQ(knobs.TakeFor("/a").delay, 10ms);
  EXPECT_FALSE(knobs.AnySet());
  knobs.Busy("", 0);
  EXPECT_FALSE(knobs.AnySet()) << "a knob for zero requests is no knob";
}

// --- The request record

TEST_F(LocalServerTest, RecordKeepsRequestsAsSent) {
  // The header names differ in letter case on purpose, and the body is exactly the 30 bytes
  // announced.
  const std::string request =
      "POST /cgi-bin/rosary0904_hoe?x=1 HTTP/1.1\r\n"
      "Host: 127.0.0.1\r\n"
      "Accept: */*\r\n"
      "Referer: http://127.0.0.1/cgi-bin/rosary0904_hoe?x=1\r\n"
      "accept-language: en-us\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n"
      "Content-Length: 30\r\n"
      "Connection: close\r\n"
      "\r\n"
      "gprand=0.1897265613079071&a=12";
  RawExchange(server_.Port(), request);

  // Waits for the record instead of assuming that the request is in it as soon as the exchange
  // returns.
  ASSERT_TRUE(server_.requests().WaitForCount(1, 2s));
  const auto recorded = server_.requests().Last();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->method, "POST");
  EXPECT_EQ(recorded->target, "/cgi-bin/rosary0904_hoe?x=1");
  EXPECT_EQ(recorded->path, "/cgi-bin/rosary0904_hoe");
  EXPECT_EQ(recorded->query, "x=1");
  EXPECT_EQ(recorded->body, "gprand=0.1897265613079071&a=12");
  // Pairs in a list and not a map, because order and letter case as sent are what is checked.
  const std::vector<std::pair<std::string, std::string>> expectedHeaders = {
      {"Host", "127.0.0.1"},
      {"Accept", "*/*"},
      {"Referer", "http://127.0.0.1/cgi-bin/rosary0904_hoe?x=1"},
      {"accept-language", "en-us"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Content-Length", "30"},
      {"Connection", "close"},
  };
  EXPECT_EQ(recorded->headers, expectedHeaders) << "order, letter case and nothing added";
  // Lookup ignores letter case although the names are stored as sent, and a missing header reads
  // as empty.
  EXPECT_EQ(recorded->Header("ACCEPT-LANGUAGE"), "en-us");
  EXPECT_EQ(recorded->Header("Cookie"), "");
  EXPECT_EQ(recorded->HeaderCount("content-length"), 1u);
}

TEST_F(LocalServerTest, RecordKeepsRepeatedHeadersAndRequestsOnOneConnection) {
  // Both requests go out in one piece of text. Only the Content-Length of 1 tells the server that
  // the body ends at "1" and that "GET" starts the next request.
  const std::string two =
      "POST /cgi-bin/rosary0904_hoe HTTP/1.1\r\nHost: x\r\nContent-Type: a\r\n"
      "Content-Type: b\r\nContent-Length: 1\r\n\r\n1"
      "GET /getimage?aid=15004501&0.5 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  RawExchange(server_.Port(), two);
  const auto all = server_.requests().All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].HeaderCount("Content-Type"), 2u);
  // Of a repeated header, the lookup gives the first value.
  EXPECT_EQ(all[0].Header("content-type"), "a");
  EXPECT_EQ(all[0].body, "1");
  EXPECT_EQ(all[1].method, "GET");
  EXPECT_EQ(all[1].target, "/getimage?aid=15004501&0.5");
  // The query is kept as raw text, so the part without an equals sign survives.
  EXPECT_EQ(all[1].query, "aid=15004501&0.5");
  // Requests are found by path, without the query.
  EXPECT_EQ(server_.requests().To("/getimage").size(), 1u);
  EXPECT_EQ(server_.requests().CountTo("/cgi-bin/rosary0904_hoe"), 1u);
  EXPECT_FALSE(server_.requests().LastTo("/login"));
  server_.requests().Clear();
  EXPECT_EQ(server_.requests().Count(), 0u);
}

TEST_F(LocalServerTest, RecordHoldsAChunkedBodyDecoded) {
  // Two chunks of 4 and 3 bytes, ended by the one of size 0; the record holds the seven bytes
  // without the sizes, while the header still says how they came.
  RawExchange(server_.Port(),
              "POST /cgi-bin/rosary0904_hoe HTTP/1.1\r\nHost: x\r\n"
              "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
              "4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n");
  const auto recorded = server_.requests().Last();
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->body, "abcdefg");
  EXPECT_EQ(recorded->Header("Transfer-Encoding"), "chunked");
}

// --- Life cycle

TEST(RequestRecord, AServerRunningForDaysKeepsOnlyTheNewestRequests) {
  server::RequestRecord record;
  // Five more than fit, so /r0 to /r4 drop out and /r5 becomes the oldest.
  const std::size_t sent = server::RequestRecord::kCapacity + 5;
  for (std::size_t i = 0; i < sent; ++i) {
    server::RecordedRequest request;
    request.path = "/r" + std::to_string(i);
    record.Add(std::move(request));
  }
  EXPECT_EQ(record.Count(), server::RequestRecord::kCapacity);
  EXPECT_EQ(record.All().front().path, "/r5") << "the oldest ones are forgotten";
  EXPECT_EQ(record.Last()->path, "/r" + std::to_string(sent - 1));
  EXPECT_FALSE(record.LastTo("/r4"));
  // The count waited for includes requests already dropped, so it can exceed Count(); a test
  // waiting for a number is not misled by the capacity. Clear sets it back too, as the next
  // expectation shows.
  EXPECT_TRUE(record.WaitForCount(sent, 0ms)) << "counts every request received";
  record.Clear();
  EXPECT_FALSE(record.WaitForCount(1, 0ms));

  // Large bodies: the newest ones that fit into the byte budget, and the newest always.
  const std::size_t large = server::RequestRecord::kCapacityBytes / 2;
  for (int i = 0; i < 5; ++i) {
    server::RecordedRequest request;
    request.path = "/large" + std::to_string(i);
    request.body.assign(large, 'x');
    record.Add(std::move(request));
  }
  EXPECT_EQ(record.Count(), 2u);
  EXPECT_EQ(record.All().front().path, "/large3");
  server::RecordedRequest huge;
  // One byte over the whole budget: it displaces the two others and is itself cut to the cap, with
  // bodyCut marking the loss.
  huge.body.assign(server::RequestRecord::kCapacityBytes + 1, 'x');
  record.Add(std::move(huge));
  EXPECT_EQ(record.Count(), 1u);
  EXPECT_EQ(record.Last()->body.size(), server::RequestRecord::kCapacityBytes)
      << "the newest body too is kept only up to the cap";
  EXPECT_TRUE(record.Last()->bodyCut);
}

TEST(LocalGameServerLifecycle, TwoServersAtOnceAreIndependent) {
  LocalServer first;
  LocalServer second;
  ASSERT_NE(first.Port(), second.Port());
  // The login exists in the first server's world alone, so the same cookie gets two different
  // answers.
  const std::string cookie = first.SignIn(10001);
  const auto onFirst = PostForm(first.BaseUrl(), kProfilePath, kProfileBody, cookie);
  const auto onSecond = PostForm(second.BaseUrl(), kProfilePath, kProfileBody, cookie);
  ASSERT_TRUE(onFirst);
  ASSERT_TRUE(onSecond);
  EXPECT_NE(onFirst->body.find(Gbk("操作成功")), std::string::npos);
  EXPECT_NE(onSecond->body.find(Gbk("您还没有登录")), std::string::npos)
      << "the second world knows no such login";
  EXPECT_EQ(first.requests().Count(), 1u);
  EXPECT_EQ(second.requests().Count(), 1u);
}

TEST(LocalGameServerLifecycle, StopAndStartAgainKeepTheAddressAndTheWorld) {
  LocalServer server;
  // Kept from before the stop, so that a changed port after the restart would show.
  const std::string url = server.BaseUrl();
  const std::string cookie = server.SignIn(10001);
  server.server().Stop();
  // A second Stop must do no harm, and likewise the second Start below, which reports success on a
  // running server.
  server.server().Stop();
  EXPECT_FALSE(server.server().Running());
  EXPECT_FALSE(PostForm(url, kProfilePath, kProfileBody, cookie)) << "nobody listens";
  ASSERT_TRUE(server.server().Start());
  ASSERT_TRUE(server.server().Start());
  EXPECT_EQ(server.BaseUrl(), url);
  // The old cookie still works, so the world and its logins outlived the stop.
  const auto result = PostForm(url, kProfilePath, kProfileBody, cookie);
  ASSERT_TRUE(result);
  EXPECT_NE(result->body.find(Gbk("操作成功")), std::string::npos);
}

TEST(LocalGameServerLifecycle, APortInUseIsNotShared) {
  LocalServer first;
  server::ServerOptions options;
  // The port is taken from a running server, so it is certainly in use.
  options.port = first.Port();
  server::LocalGameServer second(options);
  EXPECT_FALSE(second.Start()) << "two servers on one port would split the connections";
  // The error has to name the port, or whoever starts the server could not tell what is in the
  // way.
  EXPECT_NE(second.LastError().find(std::to_string(first.Port())), std::string::npos);
}

TEST(LocalGameServerLifecycle, StopCutsADelayedAnswerShort) {
  LocalServer server;
  server.knobs().Delay(30s);
  // The call blocks while the answer is held back, so it runs on another thread. The address is
  // copied into the lambda, which then needs nothing from the server object.
  auto pending = std::async(std::launch::async, [url = server.BaseUrl()] {
    return PostForm(url, kProfilePath, kProfileBody);
  });
  // The request is recorded while its answer is still held, so this makes sure Stop meets a
  // waiting request and not an idle server.
  ASSERT_TRUE(server.requests().WaitForCount(1, 5s));
  const auto start = std::chrono::steady_clock::now();
  server.server().Stop();
  // The two seconds are far below the 30 of the delay, so a Stop that waited for it would fail
  // here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(pending.get()) << "the delayed request ends without an answer";
}

TEST(LocalGameServerLifecycle, KeptAliveConnectionServesManyRequestsQuickly) {
  LocalServer server;
  HttpTestClient client(server.BaseUrl());
  // Without this each request would open a connection of its own and the stall tested for could
  // not build up.
  client.SetKeepAlive(true);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    const auto result =
        client.Post(kProfilePath, kProfileBody, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result) << "request " << i;
  }
  // A delayed acknowledgement costs about 40 ms on Linux; over 200 requests that makes 8 seconds,
  // clearly above this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "no delayed-ACK stall per request";
  EXPECT_EQ(server.requests().Count(), 200u);
}

TEST(LocalGameServerLifecycle, UnusableWorldFileFailsToStart) {
  server::ServerOptions options;
  // The folder does not exist, so the database file cannot be created in it.
  options.worldPath = "/nonexistent-folder/world.db";
  server::LocalGameServer server(options);
  EXPECT_FALSE(server.Start());
  EXPECT_NE(server.LastError().find("world.db"), std::string::npos) << server.LastError();
}

// Asks a server for its page after the process has lost the right to start threads; exits
// with 0 when the answer came.
[[noreturn]] void FetchPageWithoutNewThreads() {
  // Started before the limit is set, so its listening thread already exists; what fails later is a
  // thread for the new connection.
  LocalServer server;
  // No more threads for this user; root is not held to the limit, so the process becomes
  // an ordinary user first.
  const rlimit none{1, 1};
  // The limit counts the threads of the user, and this process alone reaches 1, so no further one
  // can start. The exit codes 3 and 4 tell a failed preparation from a failed check, which gives
  // 1.
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(3);
  if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(4);
  const std::string answer =
      RawExchange(server.Port(), "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
  ::_exit(RawBody(answer).find("QQ玫瑰小镇") != std::string::npos ? 0 : 1);
}

int OpenFileCount() {
  int count = 0;
  // The iterator's own descriptor is counted as well, but equally at each call, so two counts can
  // still be compared.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    static_cast<void>(entry);
    ++count;
  }
  return count;
}

// Starts a server after the process has lost the right to start threads; exits with 0 when
// the start failed with a reason and left no socket open.
[[noreturn]] void StartWithoutNewThreads() {
  // Constructed before the limit but not started, so the first thread it asks for is refused.
  server::LocalGameServer server;
  const rlimit none{1, 1};
  if (::setrlimit(RLIMIT_NPROC, &none) != 0) ::_exit(3);
  if (::getuid() == 0 && ::setuid(65534) != 0) ::_exit(4);
  // Taken after the construction, so a difference can only come from Start, for example from a
  // listening socket left open.
  const int openBefore = OpenFileCount();
  const bool started = server.Start();
  const bool clean = OpenFileCount() == openBefore;
  ::_exit(!started && !server.LastError().empty() && !server.Running() && clean ? 0 : 1);
}

// When no thread can be had for a new connection, the listening thread serves it itself;
// when none can be had for the listening thread, the start fails with a reason.
TEST(LocalGameServerDeathTest, NoThreadToBeHad) {
  // This style runs the test program anew for each death test instead of just forking, so the
  // child does not begin with threads half copied. The limit and the change of user end with that
  // child and do not touch the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FetchPageWithoutNewThreads(), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(StartWithoutNewThreads(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace floravin::test
