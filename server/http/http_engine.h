#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/http/http_limits.h"
#include "server/http/request_record.h"

// The local server's HTTP/1.1 engine, on Boost.Beast over Boost.Asio.
//
// One thread (Serve) runs every socket: it accepts, reads and writes asynchronously, so a
// connection that waits for its client (a request, a trickling head or body, a delayed
// answer) costs a socket and a small buffer, never a thread. A request read whole goes to a
// bounded pool of handler threads; the handler's answer comes back to the socket thread.
//
// What a client is held to (HttpLimits): a head within its deadline and size, a body within
// its deadline and size, a bounded number of connections (the one that has waited longest
// for its client is closed to admit a new one). Heads are read strictly: conflicting
// Content-Length values, Content-Length with Transfer-Encoding, a Transfer-Encoding that does
// not end in chunked, a control character in a header, a bare CR or LF for a line end get
// one 400 (an over-long head 431, an over-long body 413) and the connection closes.
//
// Every request reaches the handler as the client sent it (RecordedRequest: header names in
// their order and letter case, the raw target, the body with chunked framing undone, the
// client's address).
namespace floravin::server {

// What the server does with one request: an answer, an answer after a wait that holds no
// thread, or nothing at all (the connection closes unanswered).
struct HttpAnswer {
  int status = 200;
  std::string contentType;  // none when empty
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra headers, in order
  bool drop = false;  // close the connection without answering

  // Waits delay on the socket thread, then runs then on a handler thread for the answer.
  std::chrono::milliseconds delay{0};
  std::function<HttpAnswer()> then;

  static HttpAnswer Dropped() {
    HttpAnswer answer;
    answer.drop = true;
    return answer;
  }
  static HttpAnswer After(std::chrono::milliseconds delay, std::function<HttpAnswer()> then) {
    HttpAnswer answer;
    answer.delay = delay;
    answer.then = std::move(then);
    return answer;
  }
};

class HttpEngine {
 public:
  // Runs on a handler thread, several at once.
  using Handler = std::function<HttpAnswer(const RecordedRequest&)>;

  HttpEngine(HttpLimits limits, Handler handler);
  ~HttpEngine();
  HttpEngine(const HttpEngine&) = delete;
  HttpEngine& operator=(const HttpEngine&) = delete;

  // Binds host:port (port 0: a free one) and listens, so that connections queue from now on.
  // The bound port, or -1 with the reason in error.
  int Bind(const std::string& host, int port, std::string& error);
  // Serves on the calling thread until BeginStop; returns when every connection is closed
  // and every handler has returned.
  void Serve();
  // Makes Serve end: the port is freed, every connection closes (a delayed answer or an
  // answer still being made is dropped). Any thread.
  void BeginStop();

  std::size_t OpenConnections() const { return open_; }

 private:
  class Impl;
  class Connection;
  std::unique_ptr<Impl> impl_;
  std::atomic<std::size_t> open_{0};
};

}  // namespace floravin::server
