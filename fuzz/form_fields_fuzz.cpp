// The local server's reading of a request body's form fields and of a Cookie header.
#include <string>

#include "fuzz_input.h"
#include "server/http/form_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin::server;
  const std::string_view text = floravin::fuzz::AsText(data, size);
  const FormFields fields = FormFields::Parse(text);
  for (const auto& [name, value] : fields.All()) {
    (void)fields.Get(name);
    (void)fields.Int(name);
  }
  (void)fields.Has("uin");
  (void)PercentDecode(text);
  (void)CookieFromHeader(text, "skey");
  (void)CookieFromHeader(text, "");
  return 0;
}
