#pragma once

#include <chrono>
#include <cstddef>

// What the HTTP engine allows a client. The defaults suit a server that may face a LAN;
// tests shorten the deadlines to see them work.
namespace floravin::server {

struct HttpLimits {
  // A request body longer than this (after undoing chunked framing) is answered 413 and the
  // connection closed; a Content-Length above it is refused before any of the body is read.
  // No request of the game comes near it.
  std::size_t maxBodyBytes = 64 * 1024;
  // A request line and headers longer than this are answered 431 and the connection closed.
  std::size_t maxHeadBytes = 16 * 1024;
  // The whole head of a request must arrive within this, counted from its first byte (from
  // the connection's opening for its first request), however the bytes trickle in.
  std::chrono::milliseconds headDeadline{10'000};
  // The whole body must arrive within this after the head.
  std::chrono::milliseconds bodyDeadline{10'000};
  // A kept-alive connection may wait this long for its next request.
  std::chrono::milliseconds keepAliveIdle{30'000};
  // The client must take a whole answer within this.
  std::chrono::milliseconds answerDeadline{10'000};
  // Requests on one kept-alive connection before the server closes it.
  std::size_t keepAliveRequests = 1'000'000;
  // Threads that run the request handlers (started as they are needed). Connections that
  // wait for a request, a head, a body or a delayed answer hold no thread.
  std::size_t workers = 8;
  // Open connections. A new connection past this closes the connection that has waited
  // longest for its client (a request, the rest of a head or of a body) to admit it; only
  // when every connection is being answered do new ones wait in the listen backlog.
  std::size_t maxConnections = 1024;
  // Connections the kernel queues before the server accepts them.
  int listenBacklog = 1024;
};

}  // namespace floravin::server
