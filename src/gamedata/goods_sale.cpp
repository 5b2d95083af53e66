#include "gamedata/goods_sale.h"

#include <string>

#include "gamedata/plant_catalogue.h"
#include "log/activity_log.h"
#include "net/game_call.h"

namespace floravin {

bool SellGoods(Session& session, std::string_view plantNumber, std::string_view count) {
  std::string fields = "position=1&count=";
  fields.append(count);
  fields += "&type=";
  fields.append(plantNumber);
  fields += "&benew0908=1";
  const GameAnswer answer = GameCall(session.addresses, "rosary0907_sale_vegetable", fields);

  std::string line = "卖出 " + LookupPlant(plantNumber);
  if (answer.Succeeded()) {
    line += " ";
    line.append(count);
    line += " 件,获得 " + answer.Field("rosemoneyadd") + " 金币";
    session.log.LogActivity(line);
    return true;
  }
  line += " 失败原因: " + answer.FailureReason();
  session.log.LogActivity(line);
  return false;
}

}  // namespace floravin
