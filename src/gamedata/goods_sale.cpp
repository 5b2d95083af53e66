/*
 * Sells warehouse goods with one game call, checking the count before anything is sent and
 * recording the reported gold in the run's count and the profile before logging the sale.
 */
#include "gamedata/goods_sale.h"

#include <string>

#include "base/checked_numbers.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/player_profile.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {

bool SellGoods(RunContext& session, std::string_view plantNumber, std::string_view count) {
  std::string line = "卖出 " + PlantName(plantNumber);
  const auto units = CheckedCount(count);
  if (!units) {
    session.log.LogActivity(line + " 失败原因: 出售数量不正确");
    return false;
  }
  // Request and log use the number as parsed, not the text passed in.
  const std::string unitsText = std::to_string(*units);
  std::string fields = "position=1&count=" + unitsText + "&type=";
  fields.append(plantNumber);
  fields += "&benew0908=1";
  const GameAnswer answer = GameCall(session, "rosary0907_sale_vegetable", fields);

  if (answer.Succeeded()) {
    // Both the run's count and the profile take the gold the server reports; no price is
    // multiplied here.
    session.Count(RunEvent::kSale, *units, TextToInt(answer.Field("rosemoneyadd")));
    ChangeProfileFigures(session, {TextToInt(answer.Field("rosemoneyadd")), 0, 0, std::nullopt});
    line += " " + unitsText + " 件,获得 " + answer.Field("rosemoneyadd") + " 金币";
    session.log.LogActivity(line);
    return true;
  }
  line += " 失败原因: " + answer.FailureText();
  session.log.LogActivity(line);
  return false;
}

}  // namespace floravin
