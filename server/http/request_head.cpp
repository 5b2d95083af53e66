#include "server/http/request_head.h"

#include <cstdlib>

#include "text/text_ops.h"

namespace floravin::server {
namespace {

std::string_view TrimHeaderValue(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithIgnoreCase(a, b);
}

const std::string* FirstHeader(const RequestHead& head, std::string_view name) {
  for (const auto& [key, value] : head.headers) {
    if (SameName(key, name)) return &value;
  }
  return nullptr;
}

}  // namespace

std::optional<std::size_t> RequestHeadLength(std::string_view bytes, std::size_t searchFrom) {
  // httplib ends a head at the first line that is just "\r\n" (a line ending in a bare "\n"
  // is skipped, never taken for the end).
  constexpr std::string_view kEnd = "\n\r\n";
  const std::size_t from = searchFrom > kEnd.size() ? searchFrom - kEnd.size() : 0;
  const auto at = bytes.find(kEnd, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at + kEnd.size();
}

std::optional<RequestHead> ParseRequestHead(std::string_view raw) {
  RequestHead head;
  bool firstLine = true;
  while (!raw.empty()) {
    const auto end = raw.find('\n');
    if (end == std::string_view::npos) return std::nullopt;  // head not complete
    std::string_view line = raw.substr(0, end);
    raw.remove_prefix(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (firstLine) {
      firstLine = false;
      const auto first = line.find(' ');
      const auto last = line.rfind(' ');
      if (first == std::string_view::npos || last <= first) return std::nullopt;
      head.target = std::string(line.substr(first + 1, last - first - 1));
      continue;
    }
    if (line.empty()) return head;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    head.headers.emplace_back(std::string(line.substr(0, colon)),
                              std::string(TrimHeaderValue(line.substr(colon + 1))));
  }
  return std::nullopt;
}

bool HeadAnnouncesBody(const RequestHead& head) {
  return FirstHeader(head, "Content-Length") != nullptr ||
         FirstHeader(head, "Transfer-Encoding") != nullptr;
}

std::optional<std::uint64_t> DeclaredBodyLength(const RequestHead& head) {
  // The same reading as cpp-httplib's: a chunked body ignores Content-Length, and the
  // length is the number strtoull reads from the first Content-Length header.
  if (const std::string* encoding = FirstHeader(head, "Transfer-Encoding")) {
    if (ToLowerAscii(*encoding) == "chunked") return std::nullopt;
  }
  const std::string* length = FirstHeader(head, "Content-Length");
  if (length == nullptr) return std::nullopt;
  return std::strtoull(length->c_str(), nullptr, 10);
}

}  // namespace floravin::server
