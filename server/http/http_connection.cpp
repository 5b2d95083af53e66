/*
 * Moves client connections between one listening thread and a pool of workers so that one thread
 * at a time uses a connection. Serve watches waiting connections with epoll; once a head is whole
 * it unwatches the connection and posts it to ServeRequests, which answers and then closes it or
 * gives it back through the returned queue and wakeFd. The waiting and deadlines containers belong
 * to the listening thread and have no lock; the queue has a mutex, and the open count and the stop
 * flag are atomic. Bind must succeed before Serve, and a stopped server does not serve again.
 */
#include "server/http/http_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "server/http/request_head.h"
#include "server/http/worker_pool.h"

namespace floravin::server {
namespace {

using SteadyClock = std::chrono::steady_clock;

thread_local Connection* tCurrentConnection = nullptr;

// How long accepting pauses when the process has no file descriptor left.
constexpr auto kAcceptPauseOnNoFiles = std::chrono::milliseconds(200);

// A log line about hostile or broken clients, at most one a second per kind, so that a flood
// of them cannot flood the log; the lines held back are counted in the next one.
class LimitedLog {
 public:
  // Lines at 0.0, 0.3, 0.6 and 1.2 seconds print the first and the last, the last with "(and 2
  // more like it)". The text of held lines is lost, and their count appears only when a later line
  // is printed. The attribute counts the hidden this as argument 1, so the format is argument 2.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    if (now - last_ < std::chrono::seconds(1)) {
      ++heldBack_;
      return;
    }
    last_ = now;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (heldBack_ > 0) {
      std::fprintf(stderr, "floravin-server: %s (and %zu more like it)\n", line, heldBack_);
    } else {
      std::fprintf(stderr, "floravin-server: %s\n", line);
    }
    heldBack_ = 0;
  }

 private:
  std::mutex mutex_;
  SteadyClock::time_point last_{};
  std::size_t heldBack_ = 0;
};

LimitedLog gHeadLog;
LimitedLog gBodyLog;
LimitedLog gAcceptLog;

// Setting fd to -1 makes a second call do nothing; without it a later call could close a
// descriptor number that the process has since reused.
void CloseIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

// The listening thread's state.
struct RecordingHttpServer::Loop {
  explicit Loop(std::size_t workers) : pool(workers) {}
  ~Loop() {
    CloseIfOpen(listenFd);
    CloseIfOpen(epollFd);
    CloseIfOpen(wakeFd);
    CloseIfOpen(stopFd);
  }

  // A connection waiting for (the rest of) a request head.
  struct Waiting {
    std::shared_ptr<ConnectionStream> connection;
    SteadyClock::time_point deadline;
    bool headStarted = false;  // bytes of a head arrived (or the connection is new)
  };

  // epoll is level-triggered here, so bytes that reached the socket while a worker held the
  // connection are reported at once. Bytes already in the stream's own buffer are not, which is
  // why ServeRequests looks for a whole head before it gives a connection back.
  void Watch(std::shared_ptr<ConnectionStream> connection, SteadyClock::time_point deadline,
             bool headStarted) {
    const int fd = connection->socket();
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
    deadlines.emplace(deadline, fd);
    waiting[fd] = Waiting{std::move(connection), deadline, headStarted};
  }
  void SetDeadline(Waiting& entry, SteadyClock::time_point deadline) {
    deadlines.erase({entry.deadline, entry.connection->socket()});
    entry.deadline = deadline;
    deadlines.emplace(deadline, entry.connection->socket());
  }
  // Stops watching fd and hands its connection over.
  std::shared_ptr<ConnectionStream> Unwatch(int fd) {
    // fd must be in waiting, since the iterator is used unchecked. The connection leaves epoll,
    // deadlines and waiting together, and the caller then owns it.
    auto it = waiting.find(fd);
    std::shared_ptr<ConnectionStream> connection = std::move(it->second.connection);
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    deadlines.erase({it->second.deadline, fd});
    waiting.erase(it);
    return connection;
  }
  // The listening socket leaves epoll during a pause; left in, it would be reported as readable
  // again and again while clients are queued, and the loop would spin.
  void SetAccepting(bool on) {
    if (on == accepting || listenFd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = listenFd;
    ::epoll_ctl(epollFd, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listenFd, &event);
    accepting = on;
  }
  void Wake() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
  }

  int listenFd = -1;
  int epollFd = -1;
  int wakeFd = -1;  // workers hand connections back; a connection closed
  int stopFd = -1;  // readable from BeginStop on (never drained)
  bool accepting = false;
  SteadyClock::time_point acceptPausedUntil{};  // after running out of file descriptors
  std::map<int, Waiting> waiting;
  // Ordered by time, so begin() expires next; the fd keeps connections with equal deadlines apart.
  // It holds one pair for each entry of waiting.
  std::set<std::pair<SteadyClock::time_point, int>> deadlines;

  std::mutex returnedMutex;
  std::deque<std::shared_ptr<ConnectionStream>> returned;
  std::atomic<bool> waitingForRoom{false};  // accepting paused at the connection limit

  WorkerPool pool;
};

Connection* CurrentConnection() { return tCurrentConnection; }

// The body comes from httplib either way, since the raw head has none. Without a connection, or
// when its head does not parse, target and headers come from httplib too, whose header map does
// not keep the order of the client.
RecordedRequest RecordRequest(const httplib::Request& request, const Connection* connection) {
  RecordedRequest record;
  record.method = request.method;
  record.body = request.body;
  std::optional<RequestHead> head;
  if (connection != nullptr) head = ParseRequestHead(connection->RawHead());
  if (head) {
    record.target = std::move(head->target);
    record.headers = std::move(head->headers);
  } else {
    record.target = request.target;
    for (const auto& [name, value] : request.headers) {
      // httplib adds these itself; they are not part of what the client sent.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
          name == "LOCAL_PORT") {
        continue;
      }
      record.headers.emplace_back(name, value);
    }
  }
  // "/a?b=1?c" splits at the first question mark into "/a" and "b=1?c"; without one, the path is
  // the whole target and the query stays empty.
  const auto question = record.target.find('?');
  record.path = record.target.substr(0, question);
  if (question != std::string::npos) record.query = record.target.substr(question + 1);
  return record;
}

RecordingHttpServer::RecordingHttpServer(HttpLimits limits)
    : limits_(limits), loop_(std::make_unique<Loop>(limits.workers)) {
  // What httplib writes into its Keep-Alive answer header and its own body backstop.
  set_keep_alive_max_count(limits_.keepAliveRequests);
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveIdle)
                             .count());
  set_payload_max_length(limits_.maxBodyBytes);
}

// Serve must have returned by now. Workers use this object and the loop's descriptors, so they are
// ended before any member is destroyed.
RecordingHttpServer::~RecordingHttpServer() {
  BeginStop();
  loop_->pool.Shutdown();
}

// Tries the addresses found in turn and keeps the first that binds and listens. A second call
// gives up the old listening socket but keeps the epoll and event descriptors. error has a meaning
// only with -1: a success can leave "no address" or an earlier address's failure in it.
int RecordingHttpServer::Bind(const std::string& host, int port, std::string& error) {
  Loop& loop = *loop_;
  if (loop.epollFd < 0) {
    loop.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    loop.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    loop.stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop.epollFd < 0 || loop.wakeFd < 0 || loop.stopFd < 0) {
      error = std::string("cannot wait on sockets: ") + std::strerror(errno);
      return -1;
    }
  }
  CloseIfOpen(loop.listenFd);

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = ::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints,
                                   &found);
      rc != 0) {
    error = ::gai_strerror(rc);
    return -1;
  }
  error = "no address";
  for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
    const int sock = ::socket(address->ai_family,
                              address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address->ai_protocol);
    if (sock < 0) {
      error = std::strerror(errno);
      continue;
    }
    // Rebinding over old connections of our own is fine; SO_REUSEPORT is not set, since it
    // would let a second server take half the connections of a port in use.
    const int yes = 1;
    const int no = 0;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // With IPV6_V6ONLY off, an IPv6 wildcard socket takes IPv4 clients too, so one socket is
    // enough.
    if (address->ai_family == AF_INET6) {
      ::setsockopt(sock, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
    }
    if (::bind(sock, address->ai_addr, address->ai_addrlen) == 0 &&
        ::listen(sock, limits_.listenBacklog) == 0) {
      loop.listenFd = sock;
      break;
    }
    error = std::strerror(errno);
    ::close(sock);
  }
  ::freeaddrinfo(found);
  if (loop.listenFd < 0) return -1;

  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(loop.listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
  if (bound.ss_family == AF_INET6) {
    return ntohs(reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port);
  }
  return ntohs(reinterpret_cast<const sockaddr_in*>(&bound)->sin_port);
}

// Only the first call writes. The flag is set before the write, so a thread woken by stopFd finds
// stopping_ true. Before Bind there is no stopFd, but the flag alone keeps Serve from looping, and
// nothing clears it.
void RecordingHttpServer::BeginStop() {
  if (stopping_.exchange(true)) return;
  const int stopFd = loop_->stopFd;
  if (stopFd >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(stopFd, &one, sizeof one);
  }
}

std::size_t RecordingHttpServer::WorkerThreads() const { return loop_->pool.Threads(); }

void RecordingHttpServer::Serve() {
  Loop& loop = *loop_;
  if (loop.listenFd < 0 || loop.epollFd < 0) return;
  for (const int fd : {loop.wakeFd, loop.stopFd}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(loop.epollFd, EPOLL_CTL_ADD, fd, &event);
  }
  loop.SetAccepting(true);

  const auto accept = [&] {
    while (open_ < limits_.maxConnections) {
      const int fd = ::accept4(loop.listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        gAcceptLog.Write("cannot accept a connection: %s", std::strerror(errno));
        // With no descriptor left the client stays queued and the listening socket stays readable,
        // so without the pause the loop would fail on it over and over.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          loop.SetAccepting(false);
          loop.acceptPausedUntil = SteadyClock::now() + kAcceptPauseOnNoFiles;
        }
        return;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      ++open_;
      // The first request's head must arrive within the deadline of the connection's opening.
      loop.Watch(std::make_shared<ConnectionStream>(fd, loop.stopFd, stopping_, limits_),
                 SteadyClock::now() + limits_.headDeadline, true);
    }
    // Full: new connections wait in the backlog until one closes.
    loop.waitingForRoom = true;
    loop.SetAccepting(false);
  };

  const auto takeReturned = [&] {
    std::deque<std::shared_ptr<ConnectionStream>> returned;
    {
      std::lock_guard lock(loop.returnedMutex);
      returned.swap(loop.returned);
    }
    const auto now = SteadyClock::now();
    for (auto& connection : returned) {
      // Part of the next request is here already: its head deadline runs from now.
      const bool started = connection->HoldsBytes();
      loop.Watch(std::move(connection), now + (started ? limits_.headDeadline : limits_.keepAliveIdle),
                 started);
    }
  };

  const auto onReadable = [&](int fd) {
    auto it = loop.waiting.find(fd);
    if (it == loop.waiting.end()) return;
    Loop::Waiting& entry = it->second;
    switch (entry.connection->TakeAvailable()) {
      case ConnectionStream::Intake::kWaiting:
        // Only the first bytes move the deadline. If later ones did too, a client sending a byte
        // now and then could keep its head unfinished without end.
        if (!entry.headStarted) {
          entry.headStarted = true;
          loop.SetDeadline(entry, SteadyClock::now() + limits_.headDeadline);
        }
        return;
      case ConnectionStream::Intake::kHeadComplete:
        // Unwatch runs while the capture is built, before Post, so the socket is out of epoll
        // before a worker can use it. entry refers to an erased element from then on.
        loop.pool.Post([this, connection = loop.Unwatch(fd)]() mutable {
          ServeRequests(std::move(connection));
        });
        return;
      case ConnectionStream::Intake::kHeadTooLong:
        gHeadLog.Write("a request head of over %zu bytes, connection closed",
                       limits_.maxHeadBytes);
        break;
      case ConnectionStream::Intake::kClosed:
        break;
    }
    auto connection = loop.Unwatch(fd);
    Close(connection);
  };

  const auto expire = [&] {
    const auto now = SteadyClock::now();
    while (!loop.deadlines.empty() && loop.deadlines.begin()->first <= now) {
      const int fd = loop.deadlines.begin()->second;
      // waiting and deadlines are kept in step, so the entry exists and operator[] adds none. An
      // idle connection holds no bytes and is closed without a log line.
      const bool partialHead = loop.waiting[fd].connection->HoldsBytes();
      if (partialHead) {
        gHeadLog.Write("a request head did not arrive whole within %lld ms, connection closed",
                       static_cast<long long>(limits_.headDeadline.count()));
      }
      auto connection = loop.Unwatch(fd);
      Close(connection);
    }
  };

  std::vector<epoll_event> events(64);
  while (!stopping_) {
    int timeoutMs = -1;
    auto next = SteadyClock::time_point::max();
    if (!loop.deadlines.empty()) next = loop.deadlines.begin()->first;
    const bool pausedForFiles = !loop.accepting && !loop.waitingForRoom;
    if (pausedForFiles) next = std::min(next, loop.acceptPausedUntil);
    if (next != SteadyClock::time_point::max()) {
      // Rounded up: with 0.4 ms left, rounding down would give a timeout of 0 and the loop would
      // spin until the deadline. The clamp turns a deadline already past into 0 and caps the wait
      // at 3,600,000 ms, one hour, which fits an int.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(next - SteadyClock::now()).count();
      timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, 60 * 60 * 1000));
    }
    const int count = ::epoll_wait(loop.epollFd, events.data(), static_cast<int>(events.size()),
                                   timeoutMs);
    // EINTR leaves count at -1, so the loop over events is skipped and the deadlines are still
    // checked.
    if (count < 0 && errno != EINTR) {
      std::fprintf(stderr, "floravin-server: waiting on connections failed: %s\n",
                   std::strerror(errno));
      break;
    }
    for (int i = 0; i < count && !stopping_; ++i) {
      const int fd = events[i].data.fd;
      if (fd == loop.stopFd) {
        break;
      } else if (fd == loop.wakeFd) {
        std::uint64_t drained;
        // The counter is cleared before the queue is taken. The other way round, a connection
        // pushed in between would lose its wakeup.
        [[maybe_unused]] const ssize_t n = ::read(loop.wakeFd, &drained, sizeof drained);
        takeReturned();
      } else if (fd == loop.listenFd) {
        accept();
      } else {
        onReadable(fd);
      }
    }
    if (stopping_) break;
    expire();
    // Two pauses end here: the one for room once a connection has closed, and the one for
    // descriptors once its time is over. Both need open_ below the limit.
    if (!loop.accepting && open_ < limits_.maxConnections &&
        (loop.waitingForRoom || SteadyClock::now() >= loop.acceptPausedUntil)) {
      loop.waitingForRoom = false;
      loop.SetAccepting(true);
      accept();
    }
  }

  // Stopping: the port is freed, waiting connections close, requests in progress end.
  loop.SetAccepting(false);
  // SetAccepting comes first because it does nothing once listenFd is -1.
  CloseIfOpen(loop.listenFd);
  while (!loop.waiting.empty()) {
    auto connection = loop.Unwatch(loop.waiting.begin()->first);
    Close(connection);
  }
  // After this no worker is left to push. One that read stopping_ as false in HandBack just before
  // the stop has put its connection into returned, and it is closed below.
  loop.pool.Shutdown();
  std::lock_guard lock(loop.returnedMutex);
  for (auto& connection : loop.returned) Close(connection);
  loop.returned.clear();
}

// Runs on a worker. A client may send several requests without waiting for answers, so the loop
// goes on while a whole head is in the buffer; only then does the connection go back to the
// listening thread.
void RecordingHttpServer::ServeRequests(std::shared_ptr<ConnectionStream> connection) {
  ConnectionStream& stream = *connection;
  tCurrentConnection = &stream;
  while (!stopping_ && stream.BeginRequest()) {
    if (const auto declared = DeclaredBodyLength(stream.Head());
        declared && *declared > limits_.maxBodyBytes) {
      // Refused before any of it is read.
      gBodyLog.Write("a request body of %llu bytes refused (over %zu)",
                     static_cast<unsigned long long>(*declared), limits_.maxBodyBytes);
      stream.SendClosingAnswer(413, "Payload Too Large");
      break;
    }
    // With keepAliveRequests at 3, the third request finds RequestsServed() at 2, and 2 + 1 >= 3
    // makes it the last.
    const bool last = stream.RequestsServed() + 1 >= limits_.keepAliveRequests;
    bool closeRequested = false;
    const bool answered = process_request(stream, last, closeRequested, nullptr);
    if (stream.BodyRefused()) {
      gBodyLog.Write("a request body of over %zu bytes refused", limits_.maxBodyBytes);
      stream.SendClosingAnswer(413, "Payload Too Large");
      break;
    }
    if (!answered || closeRequested || last || stream.Dropped() || stream.Broken()) break;
    stream.EndRequest();
    if (!stream.HeadComplete()) {
      // Cleared before the hand-over: afterwards the listening thread may close the stream or
      // another worker may run it, so stream must not be used after HandBack either.
      tCurrentConnection = nullptr;
      HandBack(std::move(connection));
      return;
    }
  }
  tCurrentConnection = nullptr;
  Close(connection);
}

void RecordingHttpServer::HandBack(std::shared_ptr<ConnectionStream> connection) {
  if (stopping_) {
    Close(connection);
    return;
  }
  {
    std::lock_guard lock(loop_->returnedMutex);
    loop_->returned.push_back(std::move(connection));
  }
  loop_->Wake();
}

void RecordingHttpServer::Close(std::shared_ptr<ConnectionStream>& connection) {
  if (!connection) return;
  // Dropping the last reference closes the socket, and only then does open_ go down, so the
  // descriptor is free before its place is given away.
  connection.reset();
  --open_;
  if (loop_->waitingForRoom) loop_->Wake();
}

}  // namespace floravin::server
