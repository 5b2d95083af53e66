#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "server/http/connection_stream.h"
#include "server/http/http_limits.h"
#include "server/http/request_record.h"

// cpp-httplib's request handling under a connection loop of our own, so that the server can
// (1) record every request byte for byte, headers in the order and letter case the client
// sent them, (2) drop a connection without answering, (3) hold hostile clients to limits:
// bodies capped whether sent with Content-Length or chunked, a total deadline for a request
// head, a bounded number of connections and of threads.
//
// One thread (Serve) accepts connections and waits on every connection that has no
// complete request head yet: idle kept-alive connections and heads still trickling in cost
// a socket and a buffer, never a thread, and the thread sleeps until a socket is ready or a
// deadline comes. A connection with a complete head goes to a bounded pool of workers,
// which run httplib's request handling and come back for the next request.
namespace floravin::server {

Connection* CurrentConnection();

// The request as the client sent it: raw bytes when available, else httplib's view.
RecordedRequest RecordRequest(const httplib::Request& request, const Connection* connection);

class RecordingHttpServer : public httplib::Server {
 public:
  explicit RecordingHttpServer(HttpLimits limits = {});
  ~RecordingHttpServer() override;

  // Binds host:port (port 0: a free one) and listens, so that connections queue from now on.
  // The bound port, or -1 with the reason in error.
  int Bind(const std::string& host, int port, std::string& error);
  // Serves until BeginStop; returns when every connection is closed and every worker ended.
  void Serve();
  // Makes Serve end: waiting connections close at once, requests in progress end after
  // their answer (waits for more of a body end at once), the port is free once Serve ends.
  void BeginStop();

  std::size_t OpenConnections() const { return open_; }
  std::size_t WorkerThreads() const;

 private:
  struct Loop;
  void ServeRequests(std::shared_ptr<ConnectionStream> connection);
  void HandBack(std::shared_ptr<ConnectionStream> connection);
  void Close(std::shared_ptr<ConnectionStream>& connection);

  const HttpLimits limits_;
  std::unique_ptr<Loop> loop_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::size_t> open_{0};
};

}  // namespace floravin::server
