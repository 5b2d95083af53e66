#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

// Plain sockets to 127.0.0.1:port, for checking what the server records and answers at the
// level of the wire.
namespace floravin::test {

// A socket connected to 127.0.0.1:port whose reads and writes give up after 5 seconds;
// -1 when it cannot connect. With a source address (another loopback address, such as
// "127.0.0.2") the server sees the connection come from there: another client.
inline int ConnectToLoopback(int port, const char* source = nullptr) {
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  if (sock < 0) return -1;
  timeval timeout{5, 0};
  ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  if (source != nullptr) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source, &from.sin_addr) != 1 ||
        ::bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(sock);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(sock);
    return -1;
  }
  return sock;
}

// Sends bytes exactly as given and returns every byte the server sends back until it
// closes the connection (or 5 seconds pass).
inline std::string RawExchange(int port, const std::string& request) {
  const int sock = ConnectToLoopback(port);
  if (sock < 0) return {};
  std::string answer;
  if (::send(sock, request.data(), request.size(), MSG_NOSIGNAL) ==
      static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(sock, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, n);
  }
  ::close(sock);
  return answer;
}

// Sends start, then filler over and over until limit bytes are sent or the server stops
// taking them (it closed the connection); returns how many bytes went out.
inline std::size_t SendUntilRefused(int port, const std::string& start, const std::string& filler,
                                    std::size_t limit) {
  const int sock = ConnectToLoopback(port);
  if (sock < 0) return 0;
  std::size_t sent = 0;
  std::string piece = start;
  while (sent < limit) {
    const ssize_t n = ::send(sock, piece.data(), piece.size(), MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
    piece = n == static_cast<ssize_t>(piece.size()) ? filler : piece.substr(n);
  }
  ::close(sock);
  return sent;
}

// The body of a raw HTTP answer (everything after the blank line).
inline std::string RawBody(const std::string& answer) {
  const auto end = answer.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

}  // namespace floravin::test
