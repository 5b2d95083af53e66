#pragma once

#include <httplib.h>

#include <atomic>
#include <string>
#include <string_view>

#include "server/http/request_record.h"

// cpp-httplib's server with our own connection loop. We serve each connection ourselves so
// that the server can (1) record every request byte for byte, headers in the order and
// letter case the client sent them, (2) drop a connection without answering, and (3) end
// kept-alive connections promptly when it stops. Each connection gets a thread of its own,
// so kept-alive connections never make a new client wait for a free worker.
namespace floravin::server {

// The client connection that the calling thread serves; null outside a request handler.
class Connection {
 public:
  virtual ~Connection() = default;
  // Closes the connection after the handler returns, without sending any answer.
  virtual void Drop() = 0;
  // The bytes of the current request read so far (request line, headers, body as sent).
  virtual std::string_view RawRequest() const = 0;
};
Connection* CurrentConnection();

// The request as the client sent it: raw bytes when available, else httplib's view.
RecordedRequest RecordRequest(const httplib::Request& request, const Connection* connection);

class RecordingHttpServer : public httplib::Server {
 public:
  RecordingHttpServer();
  // Makes open connections finish: idle ones close at once, requests in progress end
  // after their answer. Call before stop().
  void BeginStop() { stopping_ = true; }
  // Closes the bound socket of a server that is not going to listen after all (httplib
  // closes it only when listening ends).
  void CloseBoundSocket();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::atomic<bool> stopping_{false};
};

}  // namespace floravin::server
