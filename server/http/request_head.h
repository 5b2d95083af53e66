#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The head of an HTTP request (request line and header lines) as the client sent it.
namespace floravin::server {

// The length of the head at the start of bytes, up to and including the "\r\n" line that
// ends it; none while the head is not complete. When the bytes before searchFrom were
// searched already (bytes only grew since), the search starts near there.
std::optional<std::size_t> RequestHeadLength(std::string_view bytes, std::size_t searchFrom = 0);

struct RequestHead {
  std::string target;  // as on the request line
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
};

// Splits a complete head into the request line's target and the header lines; none when the
// head is not complete or its request line is not "METHOD TARGET VERSION".
std::optional<RequestHead> ParseRequestHead(std::string_view head);

// Whether the head announces a body at all (a Content-Length or Transfer-Encoding header).
bool HeadAnnouncesBody(const RequestHead& head);

// The body length a head declares with Content-Length (the first such header, all digits)
// when its body is not chunked; none otherwise.
std::optional<std::uint64_t> DeclaredBodyLength(const RequestHead& head);

}  // namespace floravin::server
