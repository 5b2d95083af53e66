#pragma once

#include <chrono>
#include <cstddef>

// What the connection loop allows a client. The defaults suit a server that may face a LAN;
// tests shorten the deadlines to see them work.
namespace floravin::server {

struct HttpLimits {
  // A request body longer than this (as sent, chunk framing included) is answered 413 and
  // the connection closed; a Content-Length above it is refused before any of the body is
  // read.
  std::size_t maxBodyBytes = 8 * 1024 * 1024;
  // A request line and headers longer than this close the connection.
  std::size_t maxHeadBytes = 64 * 1024;
  // The whole head of a request must arrive within this, counted from its first byte (from
  // the connection's opening for its first request), however the bytes trickle in.
  std::chrono::milliseconds headDeadline{10'000};
  // The whole body must arrive within this after the head.
  std::chrono::milliseconds bodyDeadline{60'000};
  // A kept-alive connection may wait this long for its next request.
  std::chrono::milliseconds keepAliveIdle{30'000};
  // One wait for the client to take part of an answer, or to send more of a body.
  std::chrono::milliseconds ioTimeout{5'000};
  // Requests on one kept-alive connection before the server closes it.
  std::size_t keepAliveRequests = 1'000'000;
  // Threads that run requests (started as they are needed). Connections waiting for a
  // request, or for the rest of a head, hold no thread.
  std::size_t workers = 32;
  // Open connections; past this, new ones wait in the listen backlog.
  std::size_t maxConnections = 1000;
  // Connections the kernel queues before the server accepts them.
  int listenBacklog = 1024;
};

}  // namespace floravin::server
