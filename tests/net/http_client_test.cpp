/*
 * Checks the HTTP client against local servers: what goes out for each method, header line and
 * proxy, and what comes back when an exchange succeeds, fails or passes a limit. HttpRequest gives
 * the body alone, empty on failure, while HttpExchange also keeps the outcome, status and cause.
 * Many cases make a request and then compare it with what the server recorded. The cookie jar and
 * the trace are shared beyond a single request, so the fixture clears the jar around each case and
 * the trace case turns tracing off before reading the file.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "log/diagnostic_trace.h"
#include "net/cookie_jar.h"
#include "net/request_headers.h"
#include "server/http/http_engine.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "text/response_text.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

using server::RecordedRequest;
using namespace std::chrono_literals;

class HttpClientTest : public test::LocalServerTest {
 protected:
  void SetUp() override { ClearCookies(); }
  void TearDown() override { ClearCookies(); }

  std::string Url(const std::string& target) const { return server_.BaseUrl() + target; }
  // The one request the server received.
  RecordedRequest OnlyRequest() {
    // A method that returns a value cannot use ASSERT, so a wrong count is only noted here. With
    // no request at all an empty record is returned, and the caller's checks fail without
    // dereferencing nothing.
    EXPECT_EQ(server_.requests().Count(), 1u);
    return server_.requests().Last().value_or(RecordedRequest{});
  }
};

TEST_F(HttpClientTest, GetSendsTheCompletedHeadersAndNoBody) {
  const std::string url = Url("/cgi/svr/face/getface?type=1&uin=10001");
  EXPECT_FALSE(HttpRequest(url).empty());
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/cgi/svr/face/getface?type=1&uin=10001");
  EXPECT_EQ(request.Header("User-Agent"), kUserAgent);
  // substr(8) cuts "Accept: " (eight characters) off the constant, which ends in a line end; the
  // received value has none, so one is added before comparing.
  EXPECT_EQ(request.Header("Accept") + "\r\n", std::string(kDefaultAcceptLine).substr(8));
  EXPECT_EQ(request.Header("Referer"), url);
  EXPECT_EQ(request.Header("Accept-Language"), "en-us");
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_FALSE(request.HasHeader("Content-Length"));
  EXPECT_TRUE(request.body.empty());
}

TEST_F(HttpClientTest, TheCallersAcceptLineInAnyCaseKeepsTheDefaultOneOut) {
  // The arguments after the URL are the method, the proxy, extra header lines, the body and a time
  // limit in seconds. The caller's lines replace only the default Accept; Referer and
  // Accept-Language are still added.
  HttpRequest(Url("/"), "GET", "", "accept: text/html\r\nX-Extra: 1\r\n");
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.HeaderCount("Accept"), 1u);
  EXPECT_EQ(request.Header("Accept"), "text/html");
  EXPECT_EQ(request.Header("X-Extra"), "1");
  EXPECT_EQ(request.Header("Referer"), Url("/"));
  EXPECT_EQ(request.Header("Accept-Language"), "en-us");
}

TEST_F(HttpClientTest, PostInAnyLetterCaseSendsAFormPost) {
  const std::string body = "gprand=0.1897265613079071&benew0908=1";
  HttpRequest(Url("/cgi-bin/rosary0903_dig_pet"), "post", "", "", body);
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, body);
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.Header("Content-Length"), std::to_string(body.size()));
  // A line sent twice could still pass the value checks above, so the counts are checked as well.
  EXPECT_EQ(request.HeaderCount("Content-Type"), 1u);
  EXPECT_EQ(request.HeaderCount("Content-Length"), 1u);
}

TEST_F(HttpClientTest, APostWithoutBodyCarriesNoContentLines) {
  EXPECT_FALSE(HttpRequest(Url("/login"), "POST").empty());
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.method, "POST");
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_FALSE(request.HasHeader("Content-Length"));
  // Some HTTP libraries add "Expect: 100-continue" to a POST and then wait for an interim reply,
  // so its absence is checked too.
  EXPECT_FALSE(request.HasHeader("Expect"));
  EXPECT_TRUE(request.body.empty());
}

TEST_F(HttpClientTest, OtherMethodsSendNothing) {
  // Letter case is ignored in a method but spaces are not trimmed: "post" is sent elsewhere in
  // these tests, while " GET" is refused here. Refusal means empty bytes and no contact with the
  // server.
  for (const char* method : {"PUT", "delete", "HEAD", "OPTIONS", " GET"})
    EXPECT_EQ(HttpRequest(Url("/"), method, "", "", "a=1"), "") << method;
  EXPECT_EQ(server_.requests().Count(), 0u);
}

TEST_F(HttpClientTest, TheUrlIsSplitBeforeTheRequestIsMade) {
  // Without a scheme the URL reads as host, port and path.
  const std::string url = "127.0.0.1:" + std::to_string(server_.Port()) + "/a/b?c=1";
  // "Not Found" is the body of the local server's 404, so getting it shows that the request
  // arrived.
  EXPECT_EQ(HttpRequest(url), "Not Found");
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.target, "/a/b?c=1");
  EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server_.Port()));
  // Referer repeats the URL as the caller wrote it, still without a scheme.
  EXPECT_EQ(request.Header("Referer"), url);
}

TEST_F(HttpClientTest, AProxyWithSpacesAroundIsUsedForTheRequest) {
  const std::string proxy = " 127.0.0.1:" + std::to_string(server_.Port()) + " ";
  // Names under .invalid never resolve, so an answer can only have come through the proxy. A proxy
  // is sent the whole URL in the request line, which is why the recorded target is the full
  // address and not just the path.
  EXPECT_EQ(HttpRequest("http://game.invalid/x?y=1", "", proxy), "Not Found");
  const RecordedRequest request = OnlyRequest();
  EXPECT_EQ(request.target, "http://game.invalid/x?y=1");
  EXPECT_EQ(request.Header("Host"), "game.invalid");
}

TEST_F(HttpClientTest, TheBodyComesBackWhateverTheStatus) {
  EXPECT_EQ(HttpRequest(Url("/no/such/page")), "Not Found");
}

TEST_F(HttpClientTest, ACookieSetByOneAnswerGoesWithTheNextRequestFromAnotherThread) {
  // This thread has ended before the next request starts on another one, so the cookie cannot be
  // held in per-thread state and must travel through the shared jar.
  std::thread([&] { HttpRequest(Url("/getimage?aid=15004501&0.518484995593388")); }).join();
  const std::vector<Cookie> cookies = CookiesForHost("127.0.0.1");
  ASSERT_EQ(cookies.size(), 1u);
  EXPECT_EQ(cookies[0].name, "verifysession");

  std::thread([&] { HttpRequest(Url("/login"), "POST", "", "", "u=1"); }).join();
  const std::optional<RecordedRequest> login = server_.requests().LastTo("/login");
  ASSERT_TRUE(login);
  // Once, although the answer's cookie was stored both by the cookie engine and again.
  EXPECT_EQ(login->Header("Cookie"), "verifysession=" + cookies[0].value);
}

TEST_F(HttpClientTest, TheLoginInTheJarSignsInEveryGameCall) {
  // The cookies from SignIn are put in the jar under the server's host. The call below passes none
  // itself, so a signed-in answer shows that the jar supplied them.
  StoreCookieHeader("127.0.0.1", server_.SignIn(10001));
  const std::string answer = ResponseText(
      HttpRequest(Url("/cgi-bin/rosary0909_get_init_first_self"), "POST", "", "", "gprand=0.1"));
  EXPECT_FALSE(answer.empty());
  EXPECT_EQ(answer.find("您还没有登录"), std::string::npos) << answer;
}

TEST_F(HttpClientTest, AServerThatNeverAnswersGivesEmptyBytesAtTheTimeLimit) {
  // The server holds its answer for 10 s and the client's limit is 1 s. The bounds show that the
  // client did wait for its limit (at least 900 ms) but not for the server (under 3 s).
  server_.knobs().Delay(10s, "/slow");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(HttpRequest(Url("/slow"), "GET", "", "", "", 1), "");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 900ms);
  EXPECT_LT(took, 3s);
  // The abandoned exchange leaves nothing behind for the next one.
  EXPECT_EQ(HttpRequest(Url("/no/such/page")), "Not Found");
}

TEST_F(HttpClientTest, ADroppedConnectionGivesEmptyBytes) {
  server_.knobs().Drop("/cgi/svr/face/getface");
  EXPECT_EQ(HttpRequest(Url("/cgi/svr/face/getface?type=1&uin=1")), "");
  // With the knob lifted the same URL answers again, so the empty result came from the drop and
  // not from the address.
  server_.knobs().Clear();
  EXPECT_FALSE(HttpRequest(Url("/cgi/svr/face/getface?type=1&uin=1")).empty());
}

// Each way an exchange can end keeps its cause: how it ended, the answer's status and body,
// and the trace's words for it. A failed exchange never hands on a body.
TEST_F(HttpClientTest, AnExchangeKeepsWhyItFailed) {
  std::string deadUrl;
  {
    test::LocalServer dead;
    deadUrl = dead.BaseUrl() + "/cgi/svr/face/getface?type=1&uin=1";
    dead.server().Stop();
  }
  server_.knobs().Delay(10s, "/slow");
  server_.knobs().Drop("/dropped");
  server_.knobs().Set(server::KnobFault::kServerError, "/broken");
  server_.knobs().Garbage("/garbage");
  // The length is given because a zero byte follows the first 35 bytes: a string built from the
  // pointer alone would stop there and lose the last five.
  const std::string garbage("\xFF\xFE<html>\x01\x02 not an answer {\"result\":\x00\x9C\x5C]]", 40);
  // Status stays 0 whenever no answer came. A 404 or 500 is still an answer, so its outcome is
  // kAnswered and its body is kept; only the cause text names the status. A good status gives an
  // empty cause, even for garbage, because the body is not judged at this level.
  const struct {
    const char* what;
    std::string url;
    std::string method;
    HttpOutcome outcome;
    long status;
    std::string body;
    std::string why;
  } cases[] = {
      {"nothing listens at the port", deadUrl, "GET", HttpOutcome::kRefused, 0, "",
       "connection refused"},
      {"the answer is held past the time limit", Url("/slow"), "GET", HttpOutcome::kTimeLimit, 0,
       "", "time limit"},
      {"the connection closes without an answer", Url("/dropped"), "POST",
       HttpOutcome::kNoAnswer, 0, "", "no answer"},
      {"a server error", Url("/broken"), "POST", HttpOutcome::kAnswered, 500,
       "<html><head><title>500 Internal Server Error</title></head>"
       "<body><h1>Internal Server Error</h1></body></html>",
       "HTTP status 500"},
      {"no such page", Url("/no/such/page"), "GET", HttpOutcome::kAnswered, 404, "Not Found",
       "HTTP status 404"},
      {"garbage with a good status", Url("/garbage"), "GET", HttpOutcome::kAnswered, 200, garbage,
       ""},
      {"a method that is not sent", Url("/"), "PUT", HttpOutcome::kNotSent, 0, "", "not sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The one-second limit matters only to the /slow row, which waits for it twice: here and in
    // the HttpRequest below.
    const HttpResult result = HttpExchange(c.url, c.method, "", "", "", 1);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(HttpFailureText(result), c.why);
    // detail is filled exactly when the exchange brought no answer.
    EXPECT_EQ(result.detail.empty(), c.outcome == HttpOutcome::kAnswered) << result.detail;
    EXPECT_EQ(HttpRequest(c.url, c.method, "", "", "", 1), c.body) << "the body alone";
  }
}

// A failed exchange and an error status go to the trace with the request and the cause; a
// good answer leaves no entry.
TEST_F(HttpClientTest, FailuresAreTracedWithTheirCause) {
  testing::TempFolder folder;
  const auto traceFile = folder.Path() / "trace.log";
  ASSERT_TRUE(ProgramTrace().Enable(traceFile));
  std::string deadUrl;
  {
    // Stopped and destroyed before any request is made, so the saved URL points to a port that no
    // longer listens.
    test::LocalServer dead;
    deadUrl = dead.BaseUrl() + "/cgi-bin/rosary0903_dig_pet";
    dead.server().Stop();
  }
  server_.knobs().Set(server::KnobFault::kServerError, "/broken");
  HttpRequest(deadUrl, "POST", "", "", "gprand=0.1");
  HttpRequest(Url("/broken"));
  HttpRequest(Url("/cgi/svr/face/getface?type=1&uin=1"));
  ProgramTrace().Disable();

  std::vector<std::string> topics;
  // Keeps only the entries' topics. "start + 2" steps over the bracket and the space, so each kept
  // text begins with "HTTP"; lines without the marker, such as those of a traced page, are left
  // out.
  for (const std::string& line : Split(testing::ReadFileBytes(traceFile), "\n")) {
    const auto start = line.find("] HTTP ");
    if (start != std::string::npos) topics.push_back(line.substr(start + 2));
  }
  EXPECT_EQ(topics, (std::vector<std::string>{
                        "HTTP POST " + deadUrl + ": connection refused",
                        "HTTP GET " + Url("/broken") + ": HTTP status 500"}));
  // Searched in the whole file, since the page is not part of the topic lines collected above.
  EXPECT_NE(testing::ReadFileBytes(traceFile).find("<h1>Internal Server Error</h1>"),
            std::string::npos)
      << "the error page is kept";
}

TEST_F(HttpClientTest, ConcurrentExchangesEachGetTheirOwnAnswer) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  // Every account has a picture of its own.
  const auto avatarUrl = [&](int t) {
    return Url("/cgi/svr/face/getface?type=1&uin=" + std::to_string(10001 + t));
  };
  std::vector<std::string> expected;
  for (int t = 0; t < kThreads; ++t) expected.push_back(HttpRequest(avatarUrl(t)));
  // If two accounts had the same picture, an answer handed to the wrong thread would go unnoticed,
  // so the case stops unless all eight differ.
  ASSERT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), kThreads);

  // One counter for each thread: they write to separate elements and need no lock, and the counts
  // are read only after the joins.
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the threads run. The other captures
    // are references, valid until the joins below. Eight threads of 25 rounds make 200 overlapping
    // exchanges.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        if (HttpRequest(avatarUrl(t)) != expected[t]) ++wrong[t];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// A server whose answer to GET /N is N bytes.
class SizedAnswerServer {
 public:
  // The path after its slash is read as the size, so "/5" is answered with "xxxxx". std::stoul
  // throws on a path that is not a number; Url builds the right form.
  SizedAnswerServer()
      : engine_(server::HttpLimits{}, [](const server::RecordedRequest& request) {
          server::HttpAnswer answer;
          answer.contentType = "text/plain";
          answer.body = std::string(std::stoul(request.path.substr(1)), 'x');
          return answer;
        }) {
    std::string error;
    // Port 0 asks the system for a free port, and Bind returns the one chosen. It is stored before
    // the thread starts, so Url can be used once the constructor is done.
    port_ = engine_.Bind("127.0.0.1", 0, error);
    thread_ = std::thread([this] { engine_.Serve(); });
  }
  ~SizedAnswerServer() {
    // Serve occupies the thread until it is told to stop, so joining first would wait forever.
    engine_.BeginStop();
    thread_.join();
  }
  std::string Url(std::size_t bytes) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + std::to_string(bytes);
  }

 private:
  server::HttpEngine engine_;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpClientLimits, AnAnswerBeyondTheLimitIsAFailureNotAMemoryHog) {
  SizedAnswerServer server;
  // The limit itself is allowed: exactly kMaxAnswerBytes comes back whole, while one byte more
  // gives an empty result and not a shortened body.
  EXPECT_EQ(HttpRequest(server.Url(kMaxAnswerBytes)).size(), kMaxAnswerBytes);
  EXPECT_EQ(HttpRequest(server.Url(kMaxAnswerBytes + 1)).size(), 0u);
}

}  // namespace
}  // namespace floravin
