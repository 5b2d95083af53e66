/*
 * Buffers one client socket and presents it to httplib as a stream, one request at a time.
 * TakeAvailable gathers bytes until a head is whole, BeginRequest sets up the state for that
 * request, read hands out the head and then the body, and EndRequest discards what was consumed.
 * position_ marks the first unconsumed byte of buffer_, so bytes of a following request that came
 * early stay for the next round. Waits also watch stopFd_, so a stopping server ends them early.
 */
#include "server/http/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace floravin::server {
namespace {

// How much one read from the socket takes at most.
constexpr std::size_t kReadChunk = 16 * 1024;

// When the socket call fails, ip and port keep the caller's values. Another address family gives
// an empty ip and leaves port alone.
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

// Rounds up, so 0.2 ms left becomes a 1 ms poll instead of a run of zero-length ones. A deadline
// already past gives 0, and an hour is the most for one poll; WaitFor polls again for the rest.
int MillisecondsUntil(ConnectionStream::Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(
      deadline - ConnectionStream::Clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60 * 60 * 1000));
}

}  // namespace

ConnectionStream::ConnectionStream(int sock, int stopFd, const std::atomic<bool>& stopping,
                                   const HttpLimits& limits)
    : sock_(sock), stopFd_(stopFd), stopping_(stopping), limits_(limits) {}

// The stream owns the socket and closes it here; stopFd_ stays open.
ConnectionStream::~ConnectionStream() {
  ::shutdown(sock_, SHUT_RDWR);
  ::close(sock_);
}

// Makes one receive. When nothing was there to read, the buffer is unchanged and the held bytes
// are judged as they are.
ConnectionStream::Intake ConnectionStream::TakeAvailable() {
  const std::size_t searched = buffer_.size() - position_;
  const ssize_t n = Receive();
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Intake::kClosed;
  const std::string_view held = std::string_view(buffer_).substr(position_);
  if (const auto length = RequestHeadLength(held, searched)) {
    return *length > limits_.maxHeadBytes ? Intake::kHeadTooLong : Intake::kHeadComplete;
  }
  // With no end found, a full limit's worth of bytes means the head cannot fit: at a limit of
  // 2048, holding 2048 is already too long, while a complete head of exactly 2048 passes above.
  return held.size() >= limits_.maxHeadBytes ? Intake::kHeadTooLong : Intake::kWaiting;
}

bool ConnectionStream::HeadComplete() const {
  return RequestHeadLength(std::string_view(buffer_).substr(position_)).has_value();
}

// Returns false, with nothing changed, unless a whole head within the limit is held. position_
// does not move here; read advances it as it hands the head out.
bool ConnectionStream::BeginRequest() {
  const std::string_view held = std::string_view(buffer_).substr(position_);
  const auto length = RequestHeadLength(held);
  if (!length || *length > limits_.maxHeadBytes) return false;
  rawHead_.assign(held.substr(0, *length));
  head_ = ParseRequestHead(rawHead_).value_or(RequestHead{});
  headLeft_ = *length;
  // A request without Content-Length or Transfer-Encoding has no body; httplib would
  // otherwise read one until the client closes the connection.
  bodyless_ = !HeadAnnouncesBody(head_);
  bodyRead_ = 0;
  // Set once for the whole body, so a client sending a few bytes at a time does not extend it.
  bodyDeadline_ = Clock::now() + limits_.bodyDeadline;
  return true;
}

void ConnectionStream::EndRequest() {
  buffer_.erase(0, position_);
  position_ = 0;
  headLeft_ = 0;
  ++served_;
}

void ConnectionStream::SendClosingAnswer(int status, std::string_view reason) {
  const std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  bodyRefused_ = false;  // writes go out again
  std::size_t sent = 0;
  // One write may send only part of the answer, so the loop goes on from the rest and gives up at
  // the first failure.
  while (sent < answer.size()) {
    const ssize_t n = write(answer.data() + sent, answer.size() - sent);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

bool ConnectionStream::is_readable() const {
  return !dropped_ && !broken_ &&
         (HoldsBytes() || WaitFor(POLLIN, Clock::now() + limits_.ioTimeout) == Wait::kReady);
}

bool ConnectionStream::is_writable() const {
  return !dropped_ && !broken_ &&
         WaitFor(POLLOUT, Clock::now() + limits_.ioTimeout) == Wait::kReady;
}

// Hands out the head before any body byte, and never both in one call. Returns 0 at the end of the
// input and -1 on failure, after which broken_ or bodyRefused_ makes later reads fail too.
ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (dropped_ || broken_ || bodyRefused_) return -1;
  if (headLeft_ > 0) {
    // The head is held whole since BeginRequest.
    const std::size_t n = std::min(size, headLeft_);
    std::memcpy(ptr, buffer_.data() + position_, n);
    position_ += n;
    headLeft_ -= n;
    return static_cast<ssize_t>(n);
  }
  if (bodyless_) return 0;
  while (!HoldsBytes()) {
    // Everything held has been consumed, so starting over at 0 keeps the buffer from growing with
    // the body.
    buffer_.clear();
    position_ = 0;
    const Clock::time_point deadline =
        std::min(Clock::now() + limits_.ioTimeout, bodyDeadline_);
    const Wait wait = WaitFor(POLLIN, deadline);
    if (wait != Wait::kReady) {
      // The wait may have ended on the shorter ioTimeout, so the message is printed only if the
      // body's own deadline has passed.
      if (wait == Wait::kTimedOut && Clock::now() >= bodyDeadline_) {
        std::fprintf(stderr,
                     "floravin-server: a request body did not arrive within %lld ms, "
                     "connection closed\n",
                     static_cast<long long>(limits_.bodyDeadline.count()));
      }
      broken_ = true;
      return -1;
    }
    const ssize_t n = Receive();
    if (n == 0) {
      broken_ = true;  // the client ended the connection
      return 0;
    }
    // A socket reported ready may still have nothing to read; that case goes round the loop and
    // waits again.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      broken_ = true;
      return -1;
    }
  }
  const std::size_t n = std::min(size, buffer_.size() - position_);
  // Counts raw bytes, chunk framing included. At a limit of 1024 with 1000 read, 24 more pass but
  // 100 are refused whole.
  if (bodyRead_ + n > limits_.maxBodyBytes) {
    // Neither read nor kept: the connection closes after a 413.
    bodyRefused_ = true;
    return -1;
  }
  bodyRead_ += n;
  std::memcpy(ptr, buffer_.data() + position_, n);
  position_ += n;
  return static_cast<ssize_t>(n);
}

// May send less than size, so callers go on from the returned count. The deadline covers the whole
// call, however often it waits.
ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  // httplib answers a body it could not read with 400; the server answers 413 itself.
  if (bodyRefused_) return static_cast<ssize_t>(size);
  if (dropped_) return -1;
  const Clock::time_point deadline = Clock::now() + limits_.ioTimeout;
  while (true) {
    // MSG_NOSIGNAL makes a closed peer show up as an error here, not as a SIGPIPE that would end
    // the process.
    const ssize_t n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if ((errno != EAGAIN && errno != EWOULDBLOCK) || WaitFor(POLLOUT, deadline) != Wait::kReady) {
      broken_ = true;
      return -1;
    }
  }
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  PeerOrLocalAddress(sock_, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  PeerOrLocalAddress(sock_, false, ip, port);
}

// Stopping wins over a ready socket: the flag is checked before each poll, and stopFd_ wakes a
// poll already under way.
ConnectionStream::Wait ConnectionStream::WaitFor(short events, Clock::time_point deadline) const {
  while (true) {
    if (stopping_) return Wait::kStopping;
    const int timeoutMs = MillisecondsUntil(deadline);
    pollfd fds[2] = {{sock_, events, 0}, {stopFd_, POLLIN, 0}};
    const int rc = ::poll(fds, 2, timeoutMs);
    if (rc < 0) {
      if (errno == EINTR) continue;
      return Wait::kError;
    }
    if (fds[1].revents != 0) return Wait::kStopping;
    // A hang-up or error counts as ready, so that the recv or send that follows reports what
    // happened.
    if (fds[0].revents & (events | POLLHUP | POLLERR)) return Wait::kReady;
    if (fds[0].revents & POLLNVAL) return Wait::kError;
    // A poll that ran out with time on its clock goes round once more, and the deadline is
    // measured again.
    if (rc == 0 && timeoutMs == 0) return Wait::kTimedOut;
  }
}

// Grows the buffer by one chunk, then cuts it back to what arrived, which is nothing on an error
// or a closed connection.
ssize_t ConnectionStream::Receive() {
  const std::size_t old = buffer_.size();
  buffer_.resize(old + kReadChunk);
  ssize_t n;
  do {
    n = ::recv(sock_, buffer_.data() + old, kReadChunk, 0);
  } while (n < 0 && errno == EINTR);
  // Callers test errno after this returns, so it is kept across the resize.
  const int savedErrno = errno;
  buffer_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
  errno = savedErrno;
  return n;
}

}  // namespace floravin::server
