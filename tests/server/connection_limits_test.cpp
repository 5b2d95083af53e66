// The connection loop under hostile clients: capped bodies, head deadlines, a bounded number
// of threads however many connections wait.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "http_test_client.h"
#include "raw_http.h"
#include "server/http/request_parsing.h"
#include "server/http/worker_pool.h"
#include "server/local_game_server.h"
#include "server_process.h"
#include "support/local_server.h"

namespace floravin::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

constexpr char kHoePath[] = "/cgi-bin/rosary0904_hoe";
constexpr char kTooLarge[] =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// A local game server with the limits a test sets.
class LimitedServer {
 public:
  explicit LimitedServer(const server::HttpLimits& limits)
      : clock_(DefaultServerTestTime()), server_(Options(limits, clock_)) {
    EXPECT_TRUE(server_.Start()) << server_.LastError();
  }
  server::LocalGameServer& operator*() { return server_; }
  server::LocalGameServer* operator->() { return &server_; }

 private:
  static server::ServerOptions Options(const server::HttpLimits& limits, const Clock& clock) {
    server::ServerOptions options;
    options.clock = &clock;
    options.http = limits;
    return options;
  }
  ManualClock clock_;
  server::LocalGameServer server_;
};

int ThreadsOfThisProcess() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  }
  return -1;
}

// Waits until the server ends the connection (or timeout passes); true when it did, with
// nothing sent before.
bool ClosedWithoutAnswer(int sock, std::chrono::milliseconds timeout) {
  pollfd pfd{sock, POLLIN, 0};
  if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char byte;
  return ::recv(sock, &byte, 1, 0) <= 0;
}

// Everything the server sends until it pauses for 200 ms (waiting up to 5 s for the start).
std::string ReadAnswer(int sock) {
  std::string answer;
  pollfd pfd{sock, POLLIN, 0};
  char buffer[65536];
  for (int wait = 5000; ::poll(&pfd, 1, wait) == 1; wait = 200) {
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return answer;
}

std::string Chunked(const std::string& body) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx", body.size());
  return std::string(size) + "\r\n" + body + "\r\n";
}

// --- Strict reading

constexpr char kBadRequest[] =
    "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr char kHeadTooLarge[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Requests that must not be served: a body whose length two headers dispute, a control
// character or a lone CR or LF inside a head, a head past the limit.
struct RefusedCase {
  const char* name;
  std::string bytes;
  int status;
};
std::vector<RefusedCase> RefusedRequests() {
  return {
      {"two different Content-Length",
       "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nContent-Length: 40\r\n\r\n"
       "u=1&pGET / HTTP/1.1\r\nHost: x\r\n\r\n",
       400},
      {"Content-Length, then chunked",
       "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
       "0\r\n\r\n",
       400},
      {"chunked, then Content-Length",
       "POST /login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n"
       "0\r\n\r\n",
       400},
      {"a Transfer-Encoding that does not end in chunked, with Content-Length",
       "POST /login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nu=1",
       400},
      {"a Transfer-Encoding that does not end in chunked",
       "POST /login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, gzip\r\n\r\n0\r\n\r\n", 400},
      {"Content-Length that is no number",
       "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 3x\r\n\r\nu=1", 400},
      {"NUL in a header value", std::string("GET / HTTP/1.1\r\nHost: x\r\nX-A: a\0b\r\n\r\n", 37),
       400},
      {"bare CR in a header value", "GET / HTTP/1.1\r\nHost: x\r\nX-A: a\rb\r\n\r\n", 400},
      {"bare LF line ends", "GET / HTTP/1.1\nHost: x\n\n", 400},
      {"ESC in a header value", "GET / HTTP/1.1\r\nHost: x\r\nX-A: \x1b[2J\r\n\r\n", 400},
      {"a space before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"blank lines before the request line", std::string(60000, '\r') + "\n" +
                                                  "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
       400},
      {"CRLF lines before the request line",
       [] {
         std::string crlf;
         for (int i = 0; i < 30000; ++i) crlf += "\r\n";
         return crlf + "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
       }(),
       400},
      {"a header line past the head limit",
       "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"a request line past the head limit",
       "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431},
  };
}

TEST(StrictReading, MalformedRequestsAreRefusedWithTheirStatus) {
  server::HttpLimits limits;  // a head of at most 16 KiB
  for (const RefusedCase& c : RefusedRequests()) {
    SCOPED_TRACE(c.name);
    const server::ParsedRequest parsed = server::ParseRequestBytes(c.bytes, limits);
    EXPECT_EQ(parsed.outcome, server::ParsedRequest::Outcome::kRefused);
    EXPECT_EQ(parsed.status, c.status);
  }
}

TEST(StrictReading, WellFormedRequestsKeepTheirBytes) {
  server::HttpLimits limits;
  limits.maxBodyBytes = 16;
  const struct {
    const char* name;
    std::string bytes;
    std::size_t used;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
  } cases[] = {
      {"names as sent, values trimmed",
       "GET /getimage?aid=1&0.5 HTTP/1.1\r\nhOsT: x\r\nX-Two:  a b \t\r\n\r\nNEXT", 60,
       "/getimage?aid=1&0.5", {{"hOsT", "x"}, {"X-Two", "a b"}}, ""},
      {"the same Content-Length twice", "POST /a HTTP/1.1\r\nContent-Length: 3\r\n"
                                        "Content-Length: 3\r\n\r\nu=1",
       61, "/a", {{"Content-Length", "3"}, {"Content-Length", "3"}}, "u=1"},
      // The trailer's field joins the headers.
      {"chunked with an extension and a trailer",
       "POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\ngpran\r\n3;x=1\r\nd=1\r\n"
       "0\r\nX-T: a\r\n\r\n",
       83, "/a", {{"Transfer-Encoding", "chunked"}, {"X-T", "a"}}, "gprand=1"},
      {"a body at the limit", "POST /a HTTP/1.1\r\nContent-Length: 16\r\n\r\n0123456789abcdef",
       56, "/a", {{"Content-Length", "16"}}, "0123456789abcdef"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const server::ParsedRequest parsed = server::ParseRequestBytes(c.bytes, limits);
    ASSERT_EQ(parsed.outcome, server::ParsedRequest::Outcome::kComplete);
    EXPECT_EQ(parsed.used, c.used);
    EXPECT_EQ(parsed.request.target, c.target);
    EXPECT_EQ(parsed.request.headers, c.headers);
    EXPECT_EQ(parsed.request.body, c.body);
  }
  // One byte more than the limit, chunked or not.
  EXPECT_EQ(server::ParseRequestBytes(
                "POST /a HTTP/1.1\r\nContent-Length: 17\r\n\r\n0123456789abcdefg", limits)
                .status,
            413);
  EXPECT_EQ(server::ParseRequestBytes("POST /a HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                      "10\r\n0123456789abcdef\r\n1\r\ng\r\n0\r\n\r\n",
                                      limits)
                .status,
            413);
}

// Over the wire: one answer, then the connection closes, however much more was sent.
TEST(StrictReading, EachMalformedRequestGetsOneAnswerAndTheConnectionCloses) {
  LimitedServer server(server::HttpLimits{});
  for (const RefusedCase& c : RefusedRequests()) {
    SCOPED_TRACE(c.name);
    const std::string answer = RawExchange(server->Port(), c.bytes);
    EXPECT_EQ(answer, c.status == 431 ? kHeadTooLarge : kBadRequest);
  }
  EXPECT_EQ(server->requests().Count(), 0u) << "none of them reached a handler";
}

// --- Bodies

TEST(BodyLimit, ABodyPastTheLimitIsRefusedWith413AndTheConnectionClosed) {
  server::HttpLimits limits;
  limits.maxBodyBytes = 1000;
  LimitedServer server(limits);
  const std::string head = std::string("POST ") + kHoePath +
                           " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  const std::string notSignedIn = "HTTP/1.1 200 OK\r\n";
  const struct {
    const char* name;
    std::string request;
    std::string answerStart;
    std::size_t recordedBody;  // bytes of the recorded body; 0: nothing recorded
  } cases[] = {
      {"Content-Length at the limit",
       head + "Content-Length: 1000\r\n\r\n" + std::string(1000, 'a'), notSignedIn, 1000},
      // Only the head goes out: the answer must not wait for the body.
      {"Content-Length past the limit", head + "Content-Length: 1001\r\n\r\n", kTooLarge, 0},
      {"Content-Length far past the limit", head + "Content-Length: 99999999999\r\n\r\n",
       kTooLarge, 0},
      // "384\r\n", 900 bytes, "\r\n", "0\r\n\r\n": 912 bytes as sent
      {"chunked within the limit",
       head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(std::string(900, 'b')) + "0\r\n\r\n",
       notSignedIn, 900},
      {"chunked past the limit",
       head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(std::string(600, 'c')) +
           Chunked(std::string(600, 'c')) + "0\r\n\r\n",
       kTooLarge, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->requests().Clear();
    const std::string answer = RawExchange(server->Port(), c.request);
    if (c.answerStart == kTooLarge) {
      EXPECT_EQ(answer, kTooLarge);
    } else {
      EXPECT_EQ(answer.substr(0, c.answerStart.size()), c.answerStart) << answer;
    }
    const auto recorded = server->requests().LastTo(kHoePath);
    EXPECT_EQ(recorded ? recorded->body.size() : 0u, c.recordedBody);
  }
}

// A chunked body of 256 MiB against the real program: the 413 comes while the client is still
// sending, the client gets rid of only a little more than the limit, and the server's memory
// does not grow by the body.
TEST(BodyLimit, AChunkedFloodIsCutWithoutTheServerHoldingIt) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.Started());
  const int port = server.ReadPort();
  ASSERT_GT(port, 0);
  ASSERT_NE(RawBody(RawExchange(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")), "");
  const std::int64_t peakBefore = server.PeakMemoryKb();
  ASSERT_GT(peakBefore, 0);

  const int sock = ConnectToLoopback(port);
  ASSERT_GE(sock, 0);
  std::atomic<std::size_t> sent{0};
  std::atomic<std::size_t> sentWhenAnswered{0};
  auto answer = std::async(std::launch::async, [&] {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) {
      if (text.empty()) sentWhenAnswered = sent.load();
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  });
  constexpr std::size_t kOffered = 256u * 1024 * 1024;
  const std::string chunk = Chunked(std::string(64 * 1024, 'x'));
  std::string piece =
      "POST /cgi-bin/rosary0904_hoe HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  while (sent < kOffered) {
    const ssize_t n = ::send(sock, piece.data(), piece.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
    piece = n == static_cast<ssize_t>(piece.size()) ? chunk : piece.substr(n);
  }
  ::shutdown(sock, SHUT_WR);
  const std::string text = answer.get();
  ::close(sock);

  EXPECT_EQ(text, kTooLarge);
  EXPECT_GT(sentWhenAnswered.load(), 64u * 1024) << "answered once past the limit";
  EXPECT_LT(sent.load(), 64u * 1024 * 1024) << "the server stopped taking the body";
  const std::int64_t grownKb = server.PeakMemoryKb() - peakBefore;
  EXPECT_LT(grownKb, 64 * 1024) << "the server's memory grew by " << grownKb << " kB";
  // And it goes on serving.
  EXPECT_NE(RawBody(RawExchange(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")), "");
}

// Forty clients at once, each with a body far past the limit: the server reads at most the
// limit of each and holds none of them afterwards.
TEST(BodyLimit, FortyLargeBodiesAtOnceLeaveTheServerSmall) {
  ServerProcess server({"--listen", "127.0.0.1:0"});
  ASSERT_TRUE(server.Started());
  const int port = server.ReadPort();
  ASSERT_GT(port, 0);
  ASSERT_NE(RawBody(RawExchange(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")), "");
  const std::int64_t peakBefore = server.PeakMemoryKb();
  ASSERT_GT(peakBefore, 0);

  constexpr int kClients = 40;
  constexpr std::size_t kOffered = 8u * 1024 * 1024;
  const std::string chunk = Chunked(std::string(64 * 1024, 'x'));
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < kClients; ++i) {
    answers.push_back(std::async(std::launch::async, [&] {
      const int sock = ConnectToLoopback(port);
      std::string piece =
          "POST /cgi-bin/rosary0904_hoe HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
      for (std::size_t sent = 0; sent < kOffered;) {
        const ssize_t n = ::send(sock, piece.data(), piece.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
        piece = n == static_cast<ssize_t>(piece.size()) ? chunk : piece.substr(n);
      }
      ::shutdown(sock, SHUT_WR);
      const std::string text = ReadAnswer(sock);
      ::close(sock);
      return text;
    }));
  }
  for (auto& answer : answers) EXPECT_EQ(answer.get(), kTooLarge);
  const std::int64_t grownKb = server.PeakMemoryKb() - peakBefore;
  EXPECT_LT(grownKb, 32 * 1024) << "the server's memory grew by " << grownKb << " kB";
  EXPECT_NE(RawBody(RawExchange(port, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n")), "");
}

// --- Slow and idle connections

// Makes room for this many more open files in this process; false when it cannot.
bool RoomForFiles(rlim_t more) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  const rlim_t wanted = 64 + more;
  if (limit.rlim_cur >= wanted) return true;
  if (limit.rlim_max < wanted) return false;
  limit.rlim_cur = wanted;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

TEST(SlowClients, FiveHundredSlowConnectionsNeitherTakeThreadsNorHoldUpARequest) {
  constexpr int kIdle = 250;
  constexpr int kTrickling = 250;
  // Both ends of every connection are in this process.
  if (!RoomForFiles(2 * (kIdle + kTrickling) + 100)) GTEST_SKIP() << "too few file descriptors";
  server::HttpLimits limits;
  limits.workers = 8;
  limits.headDeadline = 60s;  // none of them is cut while the test runs
  LimitedServer server(limits);
  const int threadsBefore = ThreadsOfThisProcess();

  std::vector<int> idle;
  std::vector<int> trickling;
  for (int i = 0; i < kIdle; ++i) idle.push_back(ConnectToLoopback(server->Port()));
  for (int i = 0; i < kTrickling; ++i) {
    const int sock = ConnectToLoopback(server->Port());
    const std::string start = "GET / HTTP/1.1\r\nX-Slow: ";
    ::send(sock, start.data(), start.size(), MSG_NOSIGNAL);
    trickling.push_back(sock);
  }
  for (int sock : idle) ASSERT_GE(sock, 0);
  for (int sock : trickling) ASSERT_GE(sock, 0);

  // One byte on every trickling connection every 200 ms while normal requests come in.
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    while (!done) {
      for (int sock : trickling) ::send(sock, "a", 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(200ms);
    }
  });
  std::this_thread::sleep_for(300ms);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto start = SteadyClock::now();
    HttpTestClient client(server->BaseUrl());
    client.SetReadTimeout(10);
    const auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_LT(SteadyClock::now() - start, 2s) << "answered while 500 connections wait";
    std::this_thread::sleep_for(100ms);
  }
  const int threadsDuring = ThreadsOfThisProcess();
  done = true;
  trickle.join();
  // The trickling thread, the listening thread and at most the workers.
  EXPECT_LE(threadsDuring - threadsBefore, 1 + static_cast<int>(limits.workers))
      << "threads before " << threadsBefore << ", during " << threadsDuring;
  for (int sock : trickling) {
    pollfd pfd{sock, POLLIN, 0};
    EXPECT_EQ(::poll(&pfd, 1, 0), 0) << "still open, nothing answered";
  }
  for (int sock : idle) ::close(sock);
  for (int sock : trickling) ::close(sock);
}

TEST(SlowClients, AHeadIsCutAtItsDeadlineHoweverItTrickles) {
  server::HttpLimits limits;
  limits.headDeadline = 1s;
  limits.keepAliveIdle = 3s;
  LimitedServer server(limits);

  // A byte every 100 ms: each read is quick, the head never ends.
  const int loris = ConnectToLoopback(server->Port());
  ASSERT_GE(loris, 0);
  const auto start = SteadyClock::now();
  ::send(loris, "GET / HTTP/1.1\r\nX-Slow: ", 24, MSG_NOSIGNAL);
  bool closed = false;
  while (!closed && SteadyClock::now() - start < 10s) {
    ::send(loris, "a", 1, MSG_NOSIGNAL);
    closed = ClosedWithoutAnswer(loris, 100ms);
  }
  const auto elapsed = SteadyClock::now() - start;
  ::close(loris);
  EXPECT_TRUE(closed);
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 5s);

  // A connection that never sends a byte goes the same way.
  const int silent = ConnectToLoopback(server->Port());
  EXPECT_TRUE(ClosedWithoutAnswer(silent, 5s));
  ::close(silent);

  // A slow head that is whole within the deadline is answered; so is the next request on the
  // same connection after an idle pause longer than the head deadline (kept alive for 3 s).
  const int patient = ConnectToLoopback(server->Port());
  const std::string request = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
  for (char c : request) {
    ::send(patient, &c, 1, MSG_NOSIGNAL);
    std::this_thread::sleep_for(15ms);
  }
  EXPECT_EQ(ReadAnswer(patient).substr(0, 24), "HTTP/1.1 404 Not Found\r\n");
  std::this_thread::sleep_for(1500ms);
  ASSERT_EQ(::send(patient, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  EXPECT_EQ(ReadAnswer(patient).substr(0, 24), "HTTP/1.1 404 Not Found\r\n");
  EXPECT_TRUE(ClosedWithoutAnswer(patient, 5s)) << "closed once idle for 3 s";
  ::close(patient);
}

// Sends a game call on sock and reads its answer; true when it came within timeout.
bool GameCallAnswered(int sock, const std::string& cookie, std::chrono::milliseconds timeout) {
  const std::string body = "gprand=0.1897265613079071&benew0908=1&selforfriend=0";
  const std::string request =
      "POST /cgi-bin/rosary0909_get_init_first_self HTTP/1.1\r\nHost: x\r\nCookie: " + cookie +
      "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
      std::to_string(body.size()) + "\r\n\r\n" + body;
  if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    return false;
  }
  std::string answer;
  pollfd pfd{sock, POLLIN, 0};
  char buffer[4096];
  const auto deadline = SteadyClock::now() + timeout;
  while (answer.find("\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6") == std::string::npos) {  // 操作成功
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - SteadyClock::now());
    if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) != 1) return false;
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

// Bodies that trickle in hold no thread: the other clients are answered at once, kept alive
// or new, however many bodies are under way.
TEST(SlowClients, SlowBodiesHoldUpNoOtherClient) {
  constexpr int kSlowBodies = 64;
  if (!RoomForFiles(2 * kSlowBodies + 50)) GTEST_SKIP() << "too few file descriptors";
  server::HttpLimits limits;
  limits.bodyDeadline = 60s;  // none of them is cut while the test runs
  LimitedServer server(limits);
  ASSERT_TRUE(server->world().CreateAccount(10001, "rose", "小花"));
  const std::string cookie = server->world().CreateLogin(10001);
  const int keptAlive = ConnectToLoopback(server->Port());
  ASSERT_TRUE(GameCallAnswered(keptAlive, cookie, 10s));

  std::vector<int> slow;
  for (int i = 0; i < kSlowBodies; ++i) {
    const int sock = ConnectToLoopback(server->Port());
    const std::string start =
        "POST /login HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: 4096\r\n\r\nu=1";
    ASSERT_EQ(::send(sock, start.data(), start.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(start.size()));
    slow.push_back(sock);
  }
  std::this_thread::sleep_for(300ms);  // every body is under way
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (int sock : slow) ::send(sock, "0", 1, MSG_NOSIGNAL);
    EXPECT_TRUE(GameCallAnswered(keptAlive, cookie, 3s)) << "on the kept-alive connection";
    const int fresh = ConnectToLoopback(server->Port());
    EXPECT_TRUE(GameCallAnswered(fresh, cookie, 3s)) << "on a new connection";
    ::close(fresh);
  }
  ::close(keptAlive);
  for (int sock : slow) ::close(sock);
}

TEST(SlowClients, ABodyIsCutAtItsDeadlineHoweverItTrickles) {
  server::HttpLimits limits;
  limits.bodyDeadline = 1s;
  LimitedServer server(limits);
  const int sock = ConnectToLoopback(server->Port());
  ASSERT_GE(sock, 0);
  const std::string head = "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 4096\r\n\r\n";
  ::send(sock, head.data(), head.size(), MSG_NOSIGNAL);
  const auto start = SteadyClock::now();
  bool closed = false;
  while (!closed && SteadyClock::now() - start < 10s) {
    ::send(sock, "a", 1, MSG_NOSIGNAL);
    closed = ClosedWithoutAnswer(sock, 100ms);
  }
  const auto elapsed = SteadyClock::now() - start;
  ::close(sock);
  EXPECT_TRUE(closed);
  EXPECT_GE(elapsed, 900ms);
  EXPECT_LT(elapsed, 5s);
  EXPECT_EQ(server->requests().Count(), 0u);
}

// At the connection limit a newcomer is admitted at once, and the connections that have
// waited longest for their clients make room for it; new clients are never locked out.
TEST(ConnectionLimit, TheLongestWaitingConnectionsMakeRoomForANewClient) {
  constexpr int kLimit = 40;
  constexpr int kIdle = 80;
  if (!RoomForFiles(2 * kIdle + 50)) GTEST_SKIP() << "too few file descriptors";
  server::HttpLimits limits;
  limits.maxConnections = kLimit;
  LimitedServer server(limits);
  std::vector<int> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(ConnectToLoopback(server->Port()));
    ASSERT_GE(idle.back(), 0);
  }
  const auto start = SteadyClock::now();
  const std::string answer =
      RawExchange(server->Port(), "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.substr(0, 24), "HTTP/1.1 404 Not Found\r\n");
  EXPECT_LT(SteadyClock::now() - start, 2s) << "answered past 80 idle connections";
  // The newcomer took the place of the longest waiting; the 39 newest idle ones stay open.
  for (int i = 0; i < kIdle; ++i) {
    SCOPED_TRACE(i);
    pollfd pfd{idle[i], POLLIN, 0};
    const bool closed = ::poll(&pfd, 1, i < kIdle - kLimit + 1 ? 2000 : 0) == 1;
    EXPECT_EQ(closed, i < kIdle - kLimit + 1);
  }
  for (int sock : idle) ::close(sock);
}

TEST(SlowClients, IdleKeptAliveConnectionsSleep) {
  LocalServer server;
  std::vector<int> connections;
  for (int i = 0; i < 50; ++i) {
    const int sock = ConnectToLoopback(server.Port());
    ASSERT_GE(sock, 0);
    const std::string request = "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
    ::send(sock, request.data(), request.size(), MSG_NOSIGNAL);
    ASSERT_NE(ReadAnswer(sock), "");
    connections.push_back(sock);
  }
  std::this_thread::sleep_for(100ms);
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  std::this_thread::sleep_for(1s);
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  // A thread per connection waking every 20 ms would make about 2500 of these.
  EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 100);
  for (int sock : connections) ::close(sock);
}

// --- The worker pool

TEST(WorkerPool, RunsEveryJobOnAtMostItsThreads) {
  server::WorkerPool pool(3);
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  std::atomic<int> finished{0};
  for (int i = 0; i < 12; ++i) {
    pool.Post([&] {
      const int now = ++running;
      int most = mostAtOnce;
      while (now > most && !mostAtOnce.compare_exchange_weak(most, now)) {
      }
      std::this_thread::sleep_for(20ms);
      --running;
      ++finished;
    });
  }
  EXPECT_LE(pool.Threads(), 3u);
  pool.Shutdown();
  EXPECT_EQ(finished, 12) << "jobs posted before the shutdown all ran";
  EXPECT_LE(mostAtOnce, 3);
  bool ranHere = false;
  pool.Post([&] { ranHere = true; });
  EXPECT_TRUE(ranHere) << "after the shutdown a job runs on the caller";
}

}  // namespace
}  // namespace floravin::test
