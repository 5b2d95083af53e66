// The friend list: the player's friend groups and the friends in each.
//
// The client does not parse this answer as JSON; it turns every double quote into a single
// one and splits the text:
//   - the group list is what follows the first "group':[{" up to the next "}],", entries
//     "'group" + n + "':'" + name + "'" separated by "},{";
//   - the friends of group n follow the first "group" + n + "':[{" up to the next "}],",
//     objects separated by "},{", each read by position: split at ":", pieces 2, 3, 6 and 8
//     (cut before their first ",") are number, nickname, gold and blue diamond.
// So groups are numbered 0 to G-1 without gaps, the group list comes first, every list is
// followed by a ",", a friend object has exactly the member order below, and names carry no
// character the splitting would trip over: a blank goes as the four characters \x20 (which
// the client turns back into a blank), and quotes, colons, commas, brackets and braces as
// their full-width forms. The \x20 makes the answer something other than strict JSON, as
// the game's own was.
#include <string>

#include "gamedata/level_thresholds.h"
#include "server/routes/feature_routes.h"
#include "server/routes/world_change.h"
#include "server/world/friends.h"
#include "server/world/town.h"

namespace floravin::server {
namespace {

// A group name or nickname as the friend list writes it, quotes included.
std::string ListedName(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"':
        out += "＂";
        break;
      case '\'':
        out += "＇";
        break;
      case ':':
        out += "：";
        break;
      case ',':
        out += "，";
        break;
      case '{':
        out += "｛";
        break;
      case '}':
        out += "｝";
        break;
      case '[':
        out += "［";
        break;
      case ']':
        out += "］";
        break;
      case '\\':
        out += "＼";
        break;
      default:
        if (static_cast<unsigned char>(c) <= 0x20) {
          out += "\\x20";  // a blank, and any control character as one
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// Members 1, 2, 5 and 7 are the ones the client reads.
Answer FriendObject(const FriendInfo& info) {
  Answer object;
  object.Number("uin", info.uin)
      .Raw("nick", ListedName(info.nickname))
      .Number("level", LevelForPoints(info.experice, ExperienceThresholds()))
      .Number("charmlevel", LevelForPoints(info.charmtotal, CharmThresholds()))
      .Number("rosemoney", info.rosemoney)
      .Number("charmtotal", info.charmtotal)
      .Number("is_gamevip", info.isGamevip);
  return object;
}

Answer FriendList(GameCall& call) {
  if (call.server.options.town) WelcomeToTown(call.server.world, call.uin);
  std::vector<ListedGroup> groups;
  call.server.world.Read([&](const Database& db) { groups = FriendListOf(db, call.uin); });

  Answer answer = Answer::Success();
  JsonArray names;
  for (std::size_t n = 0; n < groups.size(); ++n) {
    names.Raw("{\"group" + std::to_string(n) + "\":" + ListedName(groups[n].name) + "}");
  }
  answer.Array("group", names);
  std::int64_t count = 0;
  for (std::size_t n = 0; n < groups.size(); ++n) {
    JsonArray friends;
    for (const FriendInfo& info : groups[n].friends) friends.Object(FriendObject(info));
    count += static_cast<std::int64_t>(groups[n].friends.size());
    answer.Array("group" + std::to_string(n), friends);
  }
  answer.Number("friendcount", count);
  return answer;
}

}  // namespace

void RegisterFriendRoutes(RouteRegistry& routes) {
  routes.Game("/cgi-bin/getFriendsInfo0908", FriendList);
}

}  // namespace floravin::server
