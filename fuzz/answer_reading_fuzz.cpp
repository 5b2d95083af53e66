// A game answer as it comes off the wire (GBK bytes): turned into text, split into its
// members, and every member read, the way every game call reads its answer.
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "net/game_answer.h"
#include "text/response_document.h"
#include "text/response_text.h"
#include "text/unicode_escape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  const std::string_view bytes = fuzz::AsText(data, size);
  const GameAnswer answer(ResponseText(bytes));
  (void)answer.Succeeded();
  (void)answer.FailureReason();
  for (const std::string& name : ResponseFieldNames(answer.Document())) (void)answer.Field(name);
  for (const auto& member : answer.RawDocument().Members()) (void)answer.RawField(member.name);
  (void)answer.Field("");
  // The one-pass escape must give what the two steps it stands for give.
  if (EscapeResponse(answer.Text()) != EscapeNonAscii(ToUtf16(answer.Text()))) std::abort();
  if (EscapeResponse(bytes) != EscapeNonAscii(ToUtf16(bytes))) std::abort();
  (void)ParseResponse(Utf8ResponseText(bytes));
  return 0;
}
