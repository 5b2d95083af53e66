#pragma once
// A TCP relay on 127.0.0.1 that gives loopback a network's latency, for benchmarks that
// need a game server "20–80 ms away" (this machine has no netem).
//
//   bench::LatencyProxy proxy(server.Port(), std::chrono::milliseconds(15));
//   if (!proxy.Start()) ...;
//   ... requests to "http://127.0.0.1:" + std::to_string(proxy.Port()) ...
//
// Every chunk read from either side is passed on `delay` after it arrived, in order, so a
// request and its answer cost 2 × delay. A new connection's first chunk towards the server
// also waits until 2 × delay after the connection was taken (the handshake a real link
// costs; loopback's connect is instant), so the first exchange on a new connection costs
// about 4 × delay. A close is passed on the same way, after the bytes before it.
//
// Bounded: at most `maxConnections` connections at once (more are closed at once), each
// closed after `idleLimit` without a byte either way, and the whole relay stops by itself
// once `lifetime` has passed (or when Stop is called, or when it goes away).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace floravin::bench {

class LatencyProxy {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    int maxConnections = 64;
    std::chrono::milliseconds idleLimit = std::chrono::seconds(30);
    std::chrono::milliseconds lifetime = std::chrono::minutes(15);
  };

  LatencyProxy(int targetPort, std::chrono::milliseconds delay) : LatencyProxy(targetPort, delay, Limits{}) {}
  LatencyProxy(int targetPort, std::chrono::milliseconds delay, Limits limits)
      : targetPort_(targetPort), delay_(delay), limits_(limits) {}
  ~LatencyProxy() { Stop(); }
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  // Binds 127.0.0.1 on a free port and starts relaying. False when the socket could not be
  // set up (or it was started before).
  bool Start() {
    if (listener_ >= 0 || targetPort_ <= 0) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 128) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ::close(fd);
      return false;
    }
    listener_ = fd;
    port_ = ntohs(address.sin_port);
    stopAt_ = Clock::now() + limits_.lifetime;
    acceptor_ = std::thread([this] { AcceptLoop(); });
    return true;
  }

  // Closes every connection and the listening socket; waits for the relay's threads.
  void Stop() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
  }

  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::chrono::milliseconds delay() const { return delay_; }
  // Connections taken so far (refused ones included).
  std::int64_t Connections() const { return connections_; }

 private:
  // One direction of a connection: what was read from `from`, waiting for its moment to be
  // written to `to`.
  struct Chunk {
    Clock::time_point due;
    std::string bytes;  // empty: the sender closed its side
  };
  struct Direction {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> waiting;
    bool ended = false;  // the reader is done: nothing more will be queued
  };
  struct Connection {
    int client = -1;
    int server = -1;
    Clock::time_point taken;
    std::atomic<bool> broken{false};
    std::atomic<Clock::time_point::rep> lastByte{0};
    Direction up;    // client to server
    Direction down;  // server to client
    std::thread threads[4];
    std::atomic<int> running{0};
  };

  static sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  static void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }

  bool Over() const { return stopping_ || Clock::now() >= stopAt_; }

  void AcceptLoop() {
    std::list<std::unique_ptr<Connection>> live;
    while (!Over()) {
      Reap(live, false);
      pollfd wait{listener_, POLLIN, 0};
      if (::poll(&wait, 1, 50) <= 0) continue;
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      ++connections_;
      if (static_cast<int>(live.size()) >= limits_.maxConnections) {
        ::close(client);
        continue;
      }
      const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const sockaddr_in target = Loopback(targetPort_);
      if (server < 0 || ::connect(server, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        if (server >= 0) ::close(server);
        ::close(client);
        continue;
      }
      NoDelay(client);
      NoDelay(server);
      auto connection = std::make_unique<Connection>();
      connection->client = client;
      connection->server = server;
      connection->taken = Clock::now();
      connection->lastByte = connection->taken.time_since_epoch().count();
      Connection* c = connection.get();
      c->running = 4;
      // The first bytes up wait for the handshake's round trip as well.
      c->threads[0] = std::thread([this, c] { Read(*c, c->client, c->up, c->taken + 2 * delay_); });
      c->threads[1] = std::thread([this, c] { Write(*c, c->server, c->up); });
      c->threads[2] = std::thread([this, c] { Read(*c, c->server, c->down, c->taken); });
      c->threads[3] = std::thread([this, c] { Write(*c, c->client, c->down); });
      live.push_back(std::move(connection));
    }
    // Nothing more is taken: new connections are refused from now on.
    ::close(listener_);
    listener_ = -1;
    Reap(live, true);
  }

  // Joins finished connections (all of them when `all`, breaking the live ones first).
  void Reap(std::list<std::unique_ptr<Connection>>& live, bool all) {
    for (auto it = live.begin(); it != live.end();) {
      Connection& c = **it;
      if (all) Break(c);
      if (c.running > 0) {
        ++it;
        continue;
      }
      for (std::thread& thread : c.threads) thread.join();
      ::close(c.client);
      ::close(c.server);
      it = live.erase(it);
    }
    if (all) {
      for (auto& c : live) {
        for (std::thread& thread : c->threads) thread.join();
        ::close(c->client);
        ::close(c->server);
      }
      live.clear();
    }
  }

  // Ends both directions at once: the readers see the sockets shut, the writers stop.
  static void Break(Connection& c) {
    c.broken = true;
    ::shutdown(c.client, SHUT_RDWR);
    ::shutdown(c.server, SHUT_RDWR);
    for (Direction* d : {&c.up, &c.down}) {
      std::lock_guard lock(d->mutex);
      d->changed.notify_all();
    }
  }

  void Read(Connection& c, int from, Direction& direction, Clock::time_point notBefore) {
    char buffer[16384];
    for (;;) {
      if (c.broken || Over()) break;
      pollfd wait{from, POLLIN, 0};
      const int ready = ::poll(&wait, 1, 50);
      if (ready == 0) {
        const auto idle = Clock::now() - Clock::time_point(Clock::duration(c.lastByte.load()));
        if (idle > limits_.idleLimit) break;
        continue;
      }
      if (ready < 0) break;
      const ssize_t got = ::recv(from, buffer, sizeof buffer, 0);
      const auto now = Clock::now();
      c.lastByte = now.time_since_epoch().count();
      std::lock_guard lock(direction.mutex);
      const auto due = std::max(now, notBefore) + delay_;
      if (got <= 0) {
        direction.waiting.push_back({due, {}});
        direction.ended = true;
        direction.changed.notify_all();
        --c.running;
        return;
      }
      direction.waiting.push_back({due, std::string(buffer, static_cast<std::size_t>(got))});
      direction.changed.notify_all();
    }
    Break(c);
    {
      std::lock_guard lock(direction.mutex);
      direction.ended = true;
      direction.changed.notify_all();
    }
    --c.running;
  }

  void Write(Connection& c, int to, Direction& direction) {
    std::unique_lock lock(direction.mutex);
    for (;;) {
      if (c.broken) break;
      if (direction.waiting.empty()) {
        if (direction.ended) break;
        direction.changed.wait_for(lock, std::chrono::milliseconds(50));
        if (Over()) break;
        continue;
      }
      const Chunk& front = direction.waiting.front();
      if (Clock::now() < front.due) {
        direction.changed.wait_until(lock, front.due);
        continue;
      }
      Chunk chunk = std::move(direction.waiting.front());
      direction.waiting.pop_front();
      lock.unlock();
      if (chunk.bytes.empty()) {
        ::shutdown(to, SHUT_WR);  // the sender's close, passed on
        --c.running;
        return;
      }
      std::size_t sent = 0;
      while (sent < chunk.bytes.size()) {
        const ssize_t n = ::send(to, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      lock.lock();
      if (sent < chunk.bytes.size()) break;
    }
    lock.unlock();
    Break(c);
    --c.running;
  }

  const int targetPort_;
  const std::chrono::milliseconds delay_;
  const Limits limits_;
  int listener_ = -1;
  int port_ = 0;
  Clock::time_point stopAt_{};
  std::atomic<bool> stopping_{false};
  std::atomic<std::int64_t> connections_{0};
  std::thread acceptor_;
};

}  // namespace floravin::bench
