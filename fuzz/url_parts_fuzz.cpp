// Service addresses split into host, port and path, as every request does.
#include <string>

#include "fuzz_input.h"
#include "net/http_client.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  const std::string url(fuzz::AsText(data, size));
  const std::string host = UrlHost(url);
  const std::string path = UrlPath(url);
  (void)UrlPort(url);
  fuzz::Require(!path.empty() && path.front() == '/', "a path that does not begin with /");
  fuzz::Require(host.find('/') == std::string::npos, "a host holding a /");
  return 0;
}
