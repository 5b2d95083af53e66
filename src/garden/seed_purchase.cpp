#include "garden/seed_purchase.h"

#include <string>

#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {

bool BuySeed(Session& session, std::string_view seedId, std::string_view count,
             std::string_view plantName) {
  std::string fields = "benew0908=1&type=";
  fields.append(seedId);
  fields += "&count=";
  fields.append(count);
  const GameAnswer answer = GameCall(session.addresses, "rosary0908_rosemoney_buy_seed", fields);

  std::string line = "购买种子, ";
  line.append(plantName);
  if (answer.Succeeded()) {
    line += " 数量:";
    line.append(count);
    line += " 消耗金币: " + answer.Field("rosemoneyuse") +
            " 剩余金币: " + answer.Field("rosemoneyleft");
    session.log.LogActivity(line);
    return true;
  }
  if (Contains(answer.Text(), "种子需要达到等级")) {
    line += " ,等级不足,失败!";
  } else if (Contains(answer.Text(), "您当前的金币数量为")) {
    line += " ,金钱不足,失败!";
  } else {
    line += " ,失败原因: " + answer.FailureReason();
  }
  session.log.LogActivity(line);
  return false;
}

}  // namespace floravin
