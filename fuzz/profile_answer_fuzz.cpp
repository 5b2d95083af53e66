// The profile answer: every member walked for warehouse goods and seeds, the figures read,
// and merged into a profile already known.
#include <string>

#include "fuzz_input.h"
#include "gamedata/profile_records.h"
#include "text/response_document.h"
#include "text/response_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  const ProfileAnswer answer = ReadProfileAnswer(ParseResponse(ResponseText(fuzz::AsText(data, size))));
  PlayerProfile known;
  MergeProfile(known, answer.figures);
  MergeProfile(known, answer.figures);
  return 0;
}
