#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/http_limits.h"
#include "server/http/request_head.h"

// One client connection of the connection loop: its socket, the bytes read from it and not
// yet used, and the limits it is held to. The loop's listening thread fills it until a
// request head is complete (TakeAvailable); a worker then runs the request through httplib,
// which reads the rest of it through this Stream.
namespace floravin::server {

// The client connection that the calling thread serves; null outside a request handler.
class Connection {
 public:
  virtual ~Connection() = default;
  // Closes the connection after the handler returns, without sending any answer.
  virtual void Drop() = 0;
  // The head of the current request as sent (request line and headers, blank line included).
  virtual std::string_view RawHead() const = 0;
};

class ConnectionStream final : public httplib::Stream, public Connection {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes over sock (non-blocking) and closes it when destroyed. stopFd becomes readable,
  // and stopping true, when the server stops; every wait ends then.
  ConnectionStream(int sock, int stopFd, const std::atomic<bool>& stopping,
                   const HttpLimits& limits);
  ~ConnectionStream() override;
  ConnectionStream(const ConnectionStream&) = delete;
  ConnectionStream& operator=(const ConnectionStream&) = delete;

  // --- While waiting for a request (listening thread, socket ready to read)
  enum class Intake { kWaiting, kHeadComplete, kClosed, kHeadTooLong };
  // Reads what the socket holds without waiting and says whether a whole head is here.
  Intake TakeAvailable();
  // Whether the bytes held already make a whole head; whether any bytes are held.
  bool HeadComplete() const;
  bool HoldsBytes() const { return position_ < buffer_.size(); }

  // --- While serving a request (worker)
  // Starts the request whose complete head is held: keeps a copy of the head, arms the body
  // limits. False (and nothing armed) when no whole head within the limit is held.
  bool BeginRequest();
  // The head of the current request, parsed.
  const RequestHead& Head() const { return head_; }
  // Forgets the bytes the request used; the bytes of a next request stay.
  void EndRequest();
  // Requests ended on this connection.
  std::size_t RequestsServed() const { return served_; }
  // Sends a bare answer with "Connection: close", e.g. 413 for a body past the limit.
  void SendClosingAnswer(int status, std::string_view reason);
  // The body went past the limit: the rest was not read and httplib's answer was held back.
  bool BodyRefused() const { return bodyRefused_; }
  // A read failed or timed out midway: what is left on the connection is no request.
  bool Broken() const { return broken_; }
  bool Dropped() const { return dropped_; }

  // Connection
  void Drop() override { dropped_ = true; }
  std::string_view RawHead() const override { return rawHead_; }

  // httplib::Stream
  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override { return sock_; }

 private:
  enum class Wait { kReady, kTimedOut, kStopping, kError };
  // Waits until the socket is ready for events, the deadline passes or the server stops.
  Wait WaitFor(short events, Clock::time_point deadline) const;
  // Reads once from the socket into the buffer: bytes read, 0 at the client's end, -1 on
  // an error (errno EAGAIN when there was nothing to read).
  ssize_t Receive();

  int sock_;
  int stopFd_;
  const std::atomic<bool>& stopping_;
  const HttpLimits& limits_;
  std::string buffer_;
  std::size_t position_ = 0;  // of the first byte not yet used

  std::string rawHead_;
  RequestHead head_;
  std::size_t headLeft_ = 0;  // head bytes httplib has not read yet
  bool bodyless_ = false;
  std::size_t bodyRead_ = 0;
  Clock::time_point bodyDeadline_{};
  bool bodyRefused_ = false;
  bool broken_ = false;
  bool dropped_ = false;
  std::size_t served_ = 0;
};

}  // namespace floravin::server
