// The connection loop under hostile clients: capped bodies, head deadlines, a bounded number
// of threads however many connections wait.
#include <gtest/gtest.h>
#include <httplib.h>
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

#include "raw_http.h"
#include "server/http/request_head.h"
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

// --- Request heads

TEST(RequestHead, EndsAtTheFirstEmptyCrLfLine) {
  const struct {
    const char* bytes;
    std::optional<std::size_t> length;
  } cases[] = {
      {"GET / HTTP/1.1\r\nHost: x\r\n\r\nbody", 27},
      {"GET / HTTP/1.1\r\n\r\n", 18},
      {"GET / HTTP/1.1\r\nHost: x\n\r\n", 26},  // a bare "\n" line end before it
      {"GET / HTTP/1.1\r\nHost: x\r\n", std::nullopt},
      {"GET / HTTP/1.1\nHost: x\n\n", std::nullopt},  // httplib takes no bare "\n\n" for the end
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(server::RequestHeadLength(c.bytes), c.length);
  }
  // Searching again from where the last search stopped finds an end split across reads.
  EXPECT_EQ(server::RequestHeadLength("GET / HTTP/1.1\r\n\r\n", 17), 18u);
}

TEST(RequestHead, DeclaredBodyLengthReadsLikeHttplib) {
  const struct {
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::uint64_t> length;
  } cases[] = {
      {{{"Content-Length", "12"}}, 12},
      {{{"content-length", "99999999999"}}, 99999999999u},
      {{{"Content-Length", "12"}, {"Content-Length", "99999999"}}, 12},
      {{{"Transfer-Encoding", "Chunked"}, {"Content-Length", "99999999"}}, std::nullopt},
      {{{"Transfer-Encoding", "gzip"}, {"Content-Length", "7"}}, 7},
      {{{"Host", "x"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    server::RequestHead head;
    head.headers = c.headers;
    EXPECT_EQ(server::DeclaredBodyLength(head), c.length) << c.headers.front().second;
  }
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
  EXPECT_GT(sentWhenAnswered.load(), 8u * 1024 * 1024) << "answered once past the limit";
  EXPECT_LT(sent.load(), 64u * 1024 * 1024) << "the server stopped taking the body";
  const std::int64_t grownKb = server.PeakMemoryKb() - peakBefore;
  EXPECT_LT(grownKb, 64 * 1024) << "the server's memory grew by " << grownKb << " kB";
  // And it goes on serving.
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
    httplib::Client client(server->BaseUrl());
    client.set_read_timeout(10, 0);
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
