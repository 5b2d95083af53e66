// The friend list answer: its groups and friends split out of the text.
#include <string>

#include "fuzz_input.h"
#include "gamedata/friend_list.h"
#include "text/response_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace floravin;
  const std::string text = ResponseText(fuzz::AsText(data, size));
  if (const auto list = ReadFriendList(text)) {
    for (const auto& entry : list->friends) (void)FindGroupItem(*list, entry.group);
  }
  return 0;
}
