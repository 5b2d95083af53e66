// The web login's answer page, sorted into what the login window does next.
#include <string>

#include "fuzz_input.h"
#include "login/login_request.h"
#include "text/response_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  const floravin::LoginVerdict verdict = ClassifyLoginAnswer(Utf8ResponseText(fuzz::AsText(data, size)));
  (void)LoginWarning(verdict);
  (void)NeedsNewPicture(verdict);
  (void)ClassifyLoginAnswer(fuzz::AsText(data, size));
  return 0;
}
