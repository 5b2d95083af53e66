// A garden answer: the plot members read out of each plot's text, the plots' stages and
// times, and the game's date-time texts, which must read back as the time they were
// written from.
#include <string>

#include "fuzz_input.h"
#include "garden/game_date_time.h"
#include "garden/garden_answer.h"
#include "text/response_document.h"
#include "text/response_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  const std::string text = ResponseText(fuzz::AsText(data, size));
  (void)ReadGardenAnswer(ParseResponse(text));

  for (const char* member : {"soilsate", "soiltype", "rosestate", "rosebegintime", "stealflag",
                             "gaincount", "isnofood", "", "}", ","}) {
    (void)PlotMember(text, member);
  }
  (void)ReadPlot(1, text, 1'714'521'600);
  (void)ReadPlot(1, text, std::nullopt);

  if (const auto seconds = ParseGameDateTime(text)) {
    fuzz::Require(ParseGameDateTime(GameDateTimeText(*seconds)) == *seconds,
                  "a date-time does not read back as itself");
  }
  return 0;
}
