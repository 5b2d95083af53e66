// Cookies from outside (a Set-Cookie text, a Cookie header) passed into the client's jar
// and read back for the host. The first byte picks the host they come from.
#include <string>

#include "fuzz_input.h"
#include "net/cookie_jar.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  static const char* const kHosts[] = {"127.0.0.1", "game.floravin.invalid",
                                       "floravin.invalid", "localhost"};
  std::string_view text = fuzz::AsText(data, size);
  std::string host = kHosts[0];
  if (!text.empty()) {
    host = kHosts[static_cast<unsigned char>(text.front()) % 4];
    text.remove_prefix(1);
  }
  ClearCookies();
  const std::string input(text);
  (void)StoreSetCookie(host, input);
  StoreCookieHeader(host, input);
  for (const Cookie& cookie : CookiesForHost(host)) {
    fuzz::Require(!cookie.name.empty(), "a stored cookie without a name");
    fuzz::Require(cookie.value.find_first_of("\t\r\n") == std::string::npos,
                  "a stored cookie value holding a tab or line break");
  }
  return 0;
}
