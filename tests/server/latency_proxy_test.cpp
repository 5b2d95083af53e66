// The benchmarks' latency relay: what it holds back, for how long, and that it ends.
#include "bench/latency_proxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "server/raw_http.h"

namespace floravin::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A loopback echo peer: every byte it reads goes straight back; it closes when the other
// side closes. Answers at once, so the relay's hold is all the time an exchange takes.
class EchoPeer {
 public:
  EchoPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        const int sock = ::accept(listener_, nullptr, nullptr);
        if (sock < 0) return;
        ++accepted_;
        workers_.emplace_back([sock] {
          char buffer[4096];
          ssize_t n;
          while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) {
            if (::send(sock, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) break;
          }
          ::close(sock);
        });
      }
    });
  }
  ~EchoPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    for (std::thread& worker : workers_) worker.join();
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> accepted_{0};
  std::thread thread_;
  std::vector<std::thread> workers_;
};

// Sends text and reads until as many bytes came back; the milliseconds that took (-1 when
// the echo fell short).
double Exchange(int sock, const std::string& text) {
  const auto start = Steady::now();
  if (::send(sock, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
    return -1;
  std::string back;
  char buffer[4096];
  while (back.size() < text.size()) {
    const ssize_t n = ::recv(sock, buffer, sizeof buffer, 0);
    if (n <= 0) return -1;
    back.append(buffer, static_cast<std::size_t>(n));
  }
  if (back != text) return -1;
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// Whether the peer closed the socket within the time limit (reads give up after 5 s).
bool ClosedByPeer(int sock) {
  char byte;
  return ::recv(sock, &byte, 1, 0) == 0;
}

constexpr auto kDelay = 50ms;

TEST(LatencyProxy, AnExchangeCostsTwoDelaysAndANewConnectionTwoMore) {
  EchoPeer peer;
  bench::LatencyProxy proxy(peer.Port(), kDelay);
  ASSERT_TRUE(proxy.Start());
  for (int connection = 0; connection < 2; ++connection) {
    const int sock = ConnectToLoopback(proxy.Port());
    ASSERT_GE(sock, 0);
    // The handshake's round trip, then the exchange's: 4 delays, 200 ms. The upper bounds
    // only catch data held far too long: a loaded machine running the sanitized suite adds
    // a few hundred milliseconds of its own now and then.
    const double first = Exchange(sock, "POST / HTTP/1.1\r\n\r\n");
    EXPECT_GE(first, 200.0);
    EXPECT_LT(first, 1500.0);
    for (int again = 0; again < 3; ++again) {
      const double kept = Exchange(sock, "again " + std::to_string(again));
      EXPECT_GE(kept, 100.0);
      EXPECT_LT(kept, 1500.0);
    }
    ::close(sock);
  }
  EXPECT_EQ(proxy.Connections(), 2);
}

TEST(LatencyProxy, PassesLargeWritesWholeAndInOrderAndEachSidesClose) {
  EchoPeer peer;
  bench::LatencyProxy proxy(peer.Port(), 5ms);
  ASSERT_TRUE(proxy.Start());
  const int sock = ConnectToLoopback(proxy.Port());
  ASSERT_GE(sock, 0);
  std::string big;
  for (int i = 0; big.size() < 300'000; ++i) big += std::to_string(i) + ",";
  EXPECT_GE(Exchange(sock, big), 0.0);
  // Our close reaches the peer, which closes in turn; that close reaches us.
  ::shutdown(sock, SHUT_WR);
  EXPECT_TRUE(ClosedByPeer(sock));
  ::close(sock);
}

TEST(LatencyProxy, ClosesConnectionsBeyondItsLimitAndStopsByItself) {
  EchoPeer peer;
  bench::LatencyProxy::Limits limits;
  limits.maxConnections = 1;
  limits.lifetime = 1500ms;
  bench::LatencyProxy proxy(peer.Port(), 5ms, limits);
  ASSERT_TRUE(proxy.Start());
  const int kept = ConnectToLoopback(proxy.Port());
  ASSERT_GE(kept, 0);
  EXPECT_GE(Exchange(kept, "one"), 0.0);
  const int beyond = ConnectToLoopback(proxy.Port());
  ASSERT_GE(beyond, 0);
  EXPECT_TRUE(ClosedByPeer(beyond));
  ::close(beyond);
  EXPECT_EQ(peer.Accepted(), 1);
  // Its lifetime over, the relay ends the kept connection without being asked.
  EXPECT_TRUE(ClosedByPeer(kept));
  ::close(kept);
  // Nothing is relayed any more. (The port itself is free again, so another program on this
  // machine may already have taken it: a refused connection cannot be asked for.)
  const int late = ConnectToLoopback(proxy.Port());
  if (late >= 0) {
    ::send(late, "two", 3, MSG_NOSIGNAL);
    std::this_thread::sleep_for(200ms);
    ::close(late);
  }
  EXPECT_EQ(peer.Accepted(), 1);
}

}  // namespace
}  // namespace floravin::test
