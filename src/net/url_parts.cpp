#include <algorithm>
#include <climits>
#include <string_view>

#include "net/http_client.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kScheme = "http://";

// Where host and port begin in url: after "http://" (any letter case), else at the start.
std::size_t HostPortStart(std::string_view url) {
  return StartsWithIgnoreCase(url, kScheme) ? kScheme.size() : 0;
}

// Where the "host[:port]" piece ends: at the first "/" after its start (the path's
// start), or npos when the URL has no path.
std::size_t PathStart(std::string_view url) { return url.find('/', HostPortStart(url)); }

// The "host[:port]" piece: from its start up to the path, or to the end.
std::string_view HostPort(std::string_view url) {
  const std::size_t start = HostPortStart(url);
  const std::size_t slash = PathStart(url);
  return url.substr(start,
                    slash == std::string_view::npos ? std::string_view::npos : slash - start);
}

}  // namespace

std::string UrlHost(const std::string& url) {
  const std::string_view hostPort = HostPort(url);
  return ToLowerAscii(hostPort.substr(0, hostPort.find(':')));
}

std::string UrlPath(const std::string& url) {
  // Looked for from where the host begins, so a "/" of the scheme never counts.
  const std::size_t slash = PathStart(url);
  return slash == std::string::npos ? std::string("/") : url.substr(slash);
}

int UrlPort(const std::string& url) {
  const std::string_view hostPort = HostPort(url);
  const std::size_t colon = hostPort.find(':');
  if (colon == std::string_view::npos) return 80;
  const std::int64_t port = TextToInt(hostPort.substr(colon + 1));
  return static_cast<int>(std::clamp<std::int64_t>(port, INT_MIN, INT_MAX));
}

}  // namespace floravin
