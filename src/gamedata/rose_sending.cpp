#include "gamedata/rose_sending.h"

#include <string>

#include "gamedata/plant_catalogue.h"
#include "log/activity_log.h"
#include "net/game_call.h"

namespace floravin {

void SendRoses(Session& session, std::string_view plantNumber, std::string_view count,
               std::string_view target) {
  std::string fields = "position=0&benew0908=1&sendcount=";
  fields.append(count);
  fields += "&rosetype=";
  fields.append(plantNumber);
  fields += "&frienduin=";
  fields.append(target);
  const GameAnswer answer = GameCall(session.addresses, "rosary0903_send", fields);
  std::string line;
  if (answer.Succeeded()) {
    line = "赠送 " + LookupPlant(plantNumber) + " 给 ";
    line.append(target);
    line += " ";
    line.append(count);
    line += " 朵!";
  } else {
    line = "赠送玫瑰给 ";
    line.append(target);
    line += " 失败!";
  }
  session.log.LogActivity(line);
}

}  // namespace floravin
