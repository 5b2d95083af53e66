// The local server's reading of a request head: where it ends, its target and headers,
// whether a body follows and how long it says that body is.
#include <string>

#include "fuzz_input.h"
#include "server/http/request_head.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin::server;
  const std::string_view bytes = floravin::fuzz::AsText(data, size);
  const auto length = RequestHeadLength(bytes);
  if (length) floravin::fuzz::Require(*length <= bytes.size(), "a head longer than its bytes");
  (void)RequestHeadLength(bytes, bytes.size() / 2);
  if (const auto head = ParseRequestHead(length ? bytes.substr(0, *length) : bytes)) {
    (void)HeadAnnouncesBody(*head);
    (void)DeclaredBodyLength(*head);
  }
  return 0;
}
