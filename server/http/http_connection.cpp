#include "server/http/http_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "text/text_ops.h"

namespace floravin::server {
namespace {

thread_local Connection* tCurrentConnection = nullptr;

// How often a waiting connection looks at the stop flag.
constexpr int kPollSliceMs = 20;
constexpr std::size_t kReadBufferSize = 4096;
// A request line and headers longer than this are no request of a real client; the
// connection is closed rather than the head kept in memory however long it grows.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;

enum class Wait { kReady, kTimedOut, kStopping, kError };

// Waits until the socket is ready for events, up to timeoutMs, waking every slice to
// notice a stop.
Wait WaitFor(int sock, short events, long long timeoutMs, const std::atomic<bool>& stopping) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (stopping) return Wait::kStopping;
    pollfd pfd{sock, events, 0};
    const int rc = ::poll(&pfd, 1, kPollSliceMs);
    if (rc > 0) return (pfd.revents & (events | POLLHUP | POLLERR)) ? Wait::kReady : Wait::kError;
    if (rc < 0 && errno != EINTR) return Wait::kError;
    if (std::chrono::steady_clock::now() >= deadline) return Wait::kTimedOut;
  }
}

void PeerOrLocalAddress(int sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int rc = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                      : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  if (rc != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    port = ntohs(v6->sin6_port);
  }
  ip = text;
}

// One client connection: a buffered stream over the socket that keeps every byte the
// current request consumed.
class ConnectionStream final : public httplib::Stream, public Connection {
 public:
  ConnectionStream(int sock, const std::atomic<bool>& stopping, long long readTimeoutMs,
                   long long writeTimeoutMs)
      : sock_(sock),
        stopping_(stopping),
        readTimeoutMs_(readTimeoutMs),
        writeTimeoutMs_(writeTimeoutMs) {}

  // Waits for the first byte of the next request; false when the client went away, the
  // wait timed out or the server stops.
  bool WaitForRequest(long long timeoutMs) {
    if (dropped_) return false;
    if (position_ < buffer_.size()) return true;
    if (WaitFor(sock_, POLLIN, timeoutMs, stopping_) != Wait::kReady) return false;
    return Fill() > 0;
  }
  void BeginRequest() {
    raw_.clear();
    headComplete_ = false;
    bodyless_ = false;
  }
  bool Dropped() const { return dropped_; }

  // Connection
  void Drop() override { dropped_ = true; }
  std::string_view RawRequest() const override { return raw_; }

  // httplib::Stream
  bool is_readable() const override {
    return !dropped_ && (position_ < buffer_.size() ||
                         WaitFor(sock_, POLLIN, readTimeoutMs_, stopping_) == Wait::kReady);
  }
  bool is_writable() const override {
    return !dropped_ && WaitFor(sock_, POLLOUT, writeTimeoutMs_, stopping_) == Wait::kReady;
  }
  ssize_t read(char* ptr, size_t size) override {
    if (dropped_) return -1;
    // A request without Content-Length or Transfer-Encoding has no body; httplib would
    // otherwise wait for the client to close the connection.
    if (headComplete_ && bodyless_) return 0;
    if (!headComplete_ && raw_.size() >= kMaxHeadBytes) {
      std::fprintf(stderr, "floravin-server: a request head of over %zu bytes, connection closed\n",
                   kMaxHeadBytes);
      dropped_ = true;
      return -1;
    }
    if (position_ >= buffer_.size()) {
      if (WaitFor(sock_, POLLIN, readTimeoutMs_, stopping_) != Wait::kReady) return -1;
      const ssize_t n = Fill();
      if (n <= 0) return n;
    }
    const size_t n = std::min(size, buffer_.size() - position_);
    std::memcpy(ptr, buffer_.data() + position_, n);
    raw_.append(buffer_.data() + position_, n);
    position_ += n;
    if (!headComplete_) NoteHeadEnd();
    return static_cast<ssize_t>(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (dropped_ || !is_writable()) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    PeerOrLocalAddress(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    PeerOrLocalAddress(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t Fill() {
    buffer_.resize(kReadBufferSize);
    ssize_t n;
    do {
      n = ::recv(sock_, buffer_.data(), buffer_.size(), 0);
    } while (n < 0 && errno == EINTR);
    buffer_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    position_ = 0;
    return n;
  }

  // Called as the head is read (httplib reads it byte by byte): at its blank line, notes
  // whether a body follows.
  void NoteHeadEnd() {
    const bool crlf = raw_.ends_with("\r\n\r\n");
    if (!crlf && !raw_.ends_with("\n\n")) return;
    headComplete_ = true;
    const std::string head = ToLowerAscii(raw_);
    bodyless_ = head.find("\ncontent-length:") == std::string::npos &&
                head.find("\ntransfer-encoding:") == std::string::npos;
  }

  int sock_;
  const std::atomic<bool>& stopping_;
  long long readTimeoutMs_;
  long long writeTimeoutMs_;
  std::string buffer_;
  size_t position_ = 0;
  std::string raw_;
  bool dropped_ = false;
  bool headComplete_ = false;
  bool bodyless_ = false;
};

// Runs every connection on a thread of its own; finished threads are joined as new
// connections arrive, the rest at shutdown.
class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  ~ThreadPerConnection() override { shutdown(); }

  void enqueue(std::function<void()> fn) override {
    // Shared with the thread, so that the work is still here when no thread can be had.
    auto work = std::make_shared<std::function<void()>>(std::move(fn));
    {
      std::lock_guard lock(mutex_);
      JoinFinished();
      auto done = std::make_shared<std::atomic<bool>>(false);
      try {
        std::thread thread([work, done] {
          (*work)();
          *done = true;
        });
        workers_.push_back(Worker{std::move(thread), done});
        return;
      } catch (const std::system_error&) {
      }
    }
    // No thread to be had: serve the connection here rather than leave it hanging.
    (*work)();
  }

  void shutdown() override {
    std::vector<Worker> workers;
    {
      std::lock_guard lock(mutex_);
      workers.swap(workers_);
    }
    for (Worker& worker : workers) {
      if (worker.thread.joinable()) worker.thread.join();
    }
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void JoinFinished() {
    std::erase_if(workers_, [](Worker& worker) {
      if (!*worker.done) return false;
      worker.thread.join();
      return true;
    });
  }

  std::mutex mutex_;
  std::vector<Worker> workers_;
};

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// Splits the head of a raw request into its request line's target and its header lines.
bool ParseRawHead(std::string_view raw, std::string& target,
                  std::vector<std::pair<std::string, std::string>>& headers) {
  bool firstLine = true;
  while (!raw.empty()) {
    const auto end = raw.find('\n');
    if (end == std::string_view::npos) return false;  // head not complete
    std::string_view line = raw.substr(0, end);
    raw.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (firstLine) {
      firstLine = false;
      const auto first = line.find(' ');
      const auto last = line.rfind(' ');
      if (first == std::string_view::npos || last <= first) return false;
      target = std::string(line.substr(first + 1, last - first - 1));
      continue;
    }
    if (line.empty()) return true;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    headers.emplace_back(std::string(line.substr(0, colon)),
                         std::string(TrimBlanks(line.substr(colon + 1))));
  }
  return false;
}

}  // namespace

Connection* CurrentConnection() { return tCurrentConnection; }

RecordedRequest RecordRequest(const httplib::Request& request, const Connection* connection) {
  RecordedRequest record;
  record.method = request.method;
  record.body = request.body;
  bool parsed = false;
  if (connection != nullptr) {
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    if (ParseRawHead(connection->RawRequest(), target, headers)) {
      record.target = std::move(target);
      record.headers = std::move(headers);
      parsed = true;
    }
  }
  if (!parsed) {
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
  const auto question = record.target.find('?');
  record.path = record.target.substr(0, question);
  if (question != std::string::npos) record.query = record.target.substr(question + 1);
  return record;
}

RecordingHttpServer::RecordingHttpServer() {
  new_task_queue = [] { return new ThreadPerConnection; };
}

void RecordingHttpServer::CloseBoundSocket() {
  const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) ::close(sock);
}

bool RecordingHttpServer::process_and_close_socket(socket_t sock) {
  int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  ConnectionStream stream(sock, stopping_, read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000,
                          write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
  tCurrentConnection = &stream;
  bool ok = false;
  size_t remaining = keep_alive_max_count_;
  while (!stopping_ && svr_sock_ != INVALID_SOCKET && remaining > 0 &&
         stream.WaitForRequest(static_cast<long long>(keep_alive_timeout_sec_) * 1000)) {
    stream.BeginRequest();
    bool connectionClosed = false;
    ok = process_request(stream, remaining == 1, connectionClosed, nullptr);
    if (!ok || connectionClosed || stream.Dropped()) break;
    --remaining;
  }
  tCurrentConnection = nullptr;
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return ok;
}

}  // namespace floravin::server
