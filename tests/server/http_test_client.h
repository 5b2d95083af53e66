/*
 * Builds a request as one string, sends it over a blocking loopback socket and parses the answer
 * into status, headers and body. Get and Post both go through Exchange, which connects when no
 * socket is open, passes the text to SendAndRead and closes the socket unless it is kept alive.
 * The descriptor, -1 while closed, is shared by the private methods. Timeout and source address
 * take effect at connecting, so they must be set before a kept-alive connection's first request. A
 * failed connect, send or read gives an empty optional.
 */
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "raw_http.h"
#include "text/text_ops.h"

// A plain HTTP/1.1 client for the server's tests: one request at a time, a connection of its
// own per request unless kept alive, answers read by their Content-Length (the local server
// always sends one).
//
//   HttpTestClient client(server.BaseUrl());
//   const auto answer = client.Post("/login", {{"Cookie", cookie}}, "u=1", kForm);
//   answer->status, answer->body, answer->Header("Set-Cookie", 1)
namespace floravin::test {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpReply {
  int status = 0;
  HttpHeaders headers;  // in the order sent
  std::string body;

  // The index-th header called name (letter case ignored); empty when there is none.
  std::string Header(std::string_view name, std::size_t index = 0) const {
    for (const auto& [key, value] : headers) {
      // The size test turns the prefix comparison into a whole-name match. The index counts down
      // on matching names alone, because && stops earlier for others: index 1 becomes 0 at the
      // first match and the second is returned.
      if (key.size() == name.size() && StartsWithIgnoreCase(key, name) && index-- == 0) {
        return value;
      }
    }
    return {};
  }
  std::size_t HeaderCount(std::string_view name) const {
    std::size_t count = 0;
    for (const auto& header : headers) {
      if (header.first.size() == name.size() && StartsWithIgnoreCase(header.first, name)) ++count;
    }
    return count;
  }
};

class HttpTestClient {
 public:
  // baseUrl: "http://127.0.0.1:PORT" (only loopback is served by these tests).
  explicit HttpTestClient(const std::string& baseUrl)
      : port_(std::stoi(baseUrl.substr(baseUrl.rfind(':') + 1))) {}
  // The host is ignored; connections go to loopback either way.
  HttpTestClient(const std::string& /*host*/, int port) : port_(port) {}
  ~HttpTestClient() { Disconnect(); }
  // The object owns its descriptor, and a copy would close the same number a second time.
  HttpTestClient(const HttpTestClient&) = delete;
  HttpTestClient& operator=(const HttpTestClient&) = delete;

  // Sends "Connection: close" unless kept alive; a kept-alive connection serves every request.
  void SetKeepAlive(bool on) { keepAlive_ = on; }
  void SetReadTimeout(int seconds) { timeoutSeconds_ = seconds; }
  // Connects from this loopback address ("127.0.0.2"): the server sees another client.
  void SetSourceAddress(std::string address) { source_ = std::move(address); }

  std::optional<HttpReply> Get(const std::string& path, const HttpHeaders& headers = {}) {
    return Exchange("GET", path, headers, nullptr, {});
  }
  std::optional<HttpReply> Post(const std::string& path, const std::string& body,
                                const std::string& contentType) {
    return Exchange("POST", path, {}, &body, contentType);
  }
  std::optional<HttpReply> Post(const std::string& path, const HttpHeaders& headers,
                                const std::string& body, const std::string& contentType) {
    return Exchange("POST", path, headers, &body, contentType);
  }

 private:
  std::optional<HttpReply> Exchange(const std::string& method, const std::string& path,
                                    const HttpHeaders& headers, const std::string* body,
                                    const std::string& contentType) {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    // A null body means no body headers at all, while an empty one still sends "Content-Length:
    // 0".
    if (body != nullptr) {
      request += "Content-Type: " + contentType + "\r\n";
      request += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    }
    if (!keepAlive_) request += "Connection: close\r\n";
    request += "\r\n";
    if (body != nullptr) request += *body;
    // A kept-alive connection the server closed meanwhile is opened again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool reused = sock_ >= 0;
      if (!reused && !Connect()) return std::nullopt;
      if (auto reply = SendAndRead(request, method == "HEAD")) {
        // The server's own "close" is obeyed too, so the next request does not write to a
        // connection that is ending.
        if (!keepAlive_ || reply->Header("Connection") == "close") Disconnect();
        return reply;
      }
      Disconnect();
      // Failure on a fresh connection is final; only a reused one earns the second attempt, which
      // sends the same text again.
      if (!reused) break;
    }
    return std::nullopt;
  }

  bool Connect() {
    sock_ = ConnectToLoopback(port_, source_.empty() ? nullptr : source_.c_str());
    if (sock_ < 0) return false;
    // The limit holds for each recv, not for the whole answer, and 0 seconds would mean waiting
    // without end.
    timeval timeout{timeoutSeconds_, 0};
    ::setsockopt(sock_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return true;
  }
  void Disconnect() {
    if (sock_ >= 0) ::close(sock_);
    sock_ = -1;
  }

  std::optional<HttpReply> SendAndRead(const std::string& request, bool headOnly) {
    // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the test
    // program, and the retry depends on that error.
    if (::send(sock_, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
      return std::nullopt;
    }
    std::string data;
    std::size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
      if (!ReadMore(data)) return std::nullopt;
    }
    HttpReply reply;
    // The head keeps the line break of its last header, so each find in the loop below has one to
    // hit.
    std::string_view head(data.data(), headEnd + 2);
    const auto lineEnd = head.find("\r\n");
    const std::string_view statusLine = head.substr(0, lineEnd);
    if (!statusLine.starts_with("HTTP/1.") || statusLine.size() < 12) return std::nullopt;
    // In "HTTP/1.1 200 OK" the code starts at offset 9, hence the minimum length of 12.
    reply.status = std::stoi(std::string(statusLine.substr(9, 3)));
    head.remove_prefix(lineEnd + 2);
    std::size_t length = 0;
    while (!head.empty()) {
      const auto end = head.find("\r\n");
      const std::string_view line = head.substr(0, end);
      head.remove_prefix(end + 2);
      const auto colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      std::string value(line.substr(colon + 1));
      value.erase(0, value.find_first_not_of(' '));
      reply.headers.emplace_back(std::string(line.substr(0, colon)), value);
      // Without this header the length stays 0 and the body comes back empty.
      if (StartsWithIgnoreCase(line, "Content-Length:")) length = std::stoul(value);
    }
    if (headOnly) length = 0;
    // What remains are body bytes that arrived together with the head; they count towards the
    // length.
    data.erase(0, headEnd + 4);
    while (data.size() < length) {
      if (!ReadMore(data)) return std::nullopt;
    }
    reply.body = data.substr(0, length);
    return reply;
  }

  bool ReadMore(std::string& data) {
    char buffer[16384];
    const ssize_t n = ::recv(sock_, buffer, sizeof buffer, 0);
    // Zero is the peer's close, a negative value an error or the timeout.
    if (n <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int port_;
  int sock_ = -1;
  bool keepAlive_ = false;
  int timeoutSeconds_ = 10;
  std::string source_;
};

}  // namespace floravin::test
