// Round trips to the local game server over loopback: the cost every test and every game
// call pays for talking to a real peer instead of a mock.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "server/local_game_server.h"

namespace {

// Times one POST and its complete answer between a blocking socket client and a game server
// running in the same process. Each benchmark starts its own server; the two request benchmarks
// then drive a client through connect, send and read, either over one lasting connection or over a
// new one per call. The third times the server's start and stop with no request. An empty answer
// is the client's one failure signal, and the benchmarks report it as an error.
constexpr char kPath[] = "/cgi-bin/rosary0909_get_init_first_self";
constexpr char kBody[] = "gprand=0.1897265613079071&benew0908=1&selforfriend=0";

// A client as plain as can be: one socket to 127.0.0.1, one request at a time, the answer
// read by its Content-Length.
class PlainClient {
 public:
  explicit PlainClient(int port) : port_(port) {}
  ~PlainClient() { Disconnect(); }

  // The answer body; empty on failure.
  std::string Post(const std::string& cookie, bool keepAlive) {
    if (sock_ < 0 && !Connect()) return {};
    std::string request = std::string("POST ") + kPath + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
    // The length leaves out the array's closing NUL: the 53-byte array announces 52 bytes.
    request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(sizeof kBody - 1) + "\r\n";
    if (!keepAlive) request += "Connection: close\r\n";
    request += std::string("\r\n") + kBody;
    std::string body;
    if (::send(sock_, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      body = ReadAnswer();
    }
    // After a failure the socket is dropped too, so leftover bytes of a half-read answer can't be
    // taken for the next one; the next call reconnects.
    if (!keepAlive || body.empty()) Disconnect();
    return body;
  }

 private:
  bool Connect() {
    sock_ = ::socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    ::setsockopt(sock_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    Disconnect();
    return false;
  }
  void Disconnect() {
    if (sock_ >= 0) ::close(sock_);
    sock_ = -1;
  }
  std::string ReadAnswer() {
    std::string data;
    char buffer[8192];
    std::size_t end;
    while ((end = data.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      data.append(buffer, static_cast<std::size_t>(n));
    }
    // A match beyond the blank line would lie in the body, so it doesn't count as a header.
    const auto at = data.find("Content-Length: ");
    if (at == std::string::npos || at > end) return {};
    const std::size_t length = std::stoul(data.substr(at + 16));
    // The header reads may already have brought in part of the body, so the total is counted: with
    // end at 100 and length 20, reading stops at 124 bytes.
    while (data.size() < end + 4 + length) {
      const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
      if (n <= 0) return {};
      data.append(buffer, static_cast<std::size_t>(n));
    }
    return data.substr(end + 4, length);
  }

  int port_;
  int sock_ = -1;
};

void BM_GameCallKeptAlive(benchmark::State& state) {
  floravin::server::LocalGameServer server;
  server.Start();
  server.world().CreateAccount(10001, "pw", "bench");
  const std::string cookie = server.world().CreateLogin(10001);
  PlainClient client(server.Port());
  // Account and login are made before timing starts, but the first pass includes the connect.
  for (auto _ : state) {
    if (client.Post(cookie, true).empty()) state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameCallKeptAlive);

// Sends no cookie, so unlike the kept-alive run these calls are not signed in.
void BM_GameCallNewConnection(benchmark::State& state) {
  floravin::server::LocalGameServer server;
  server.Start();
  PlainClient client(server.Port());
  for (auto _ : state) {
    if (client.Post({}, false).empty()) state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameCallNewConnection);

void BM_StartAndStop(benchmark::State& state) {
  for (auto _ : state) {
    // Construction and destruction fall inside the timed loop as well.
    floravin::server::LocalGameServer server;
    server.Start();
    server.Stop();
  }
}
BENCHMARK(BM_StartAndStop);

}  // namespace

BENCHMARK_MAIN();
