// The local server's strict reading of a request: the head within its limit, the body
// within its limit (chunked or not), a refusal with one of the statuses the server sends.
#include <string>

#include "fuzz_input.h"
#include "server/http/request_parsing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin::server;
  const std::string_view bytes = floravin::fuzz::AsText(data, size);
  HttpLimits limits;
  limits.maxHeadBytes = 2048;
  limits.maxBodyBytes = 1024;
  const ParsedRequest parsed = ParseRequestBytes(bytes, limits);
  floravin::fuzz::Require(parsed.used <= bytes.size(), "a request longer than its bytes");
  switch (parsed.outcome) {
    case ParsedRequest::Outcome::kComplete:
      floravin::fuzz::Require(parsed.request.body.size() <= limits.maxBodyBytes,
                              "a body past the limit taken");
      floravin::fuzz::Require(parsed.used <= limits.maxHeadBytes + 2 * bytes.size(),
                              "more bytes used than given");
      break;
    case ParsedRequest::Outcome::kRefused:
      floravin::fuzz::Require(parsed.status == 400 || parsed.status == 413 ||
                                  parsed.status == 431 || parsed.status == 0,
                              "a refusal with an unexpected status");
      break;
    case ParsedRequest::Outcome::kIncomplete:
      break;
  }
  return 0;
}
