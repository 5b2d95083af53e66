/*
 * Buys seeds with one request, once the count has passed its check, and logs the outcome. The line
 * starts with the plant name and grows along the path taken, and each way out logs it once. A
 * success also corrects the gold in the profile.
 */
#include "garden/seed_purchase.h"

#include <string>

#include "base/checked_numbers.h"
#include "gamedata/player_profile.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {

bool BuySeed(RunContext& session, std::string_view seedId, std::string_view count,
             std::string_view plantName) {
  std::string line = "购买种子, ";
  line.append(plantName);
  const auto seeds = CheckedCount(count);
  if (!seeds) {
    session.log.LogActivity(line + " ,失败原因: 购买数量不正确");
    return false;
  }
  const std::string seedsText = std::to_string(*seeds);
  std::string fields = "benew0908=1&type=";
  fields.append(seedId);
  fields += "&count=" + seedsText;
  const GameAnswer answer = GameCall(session, "rosary0908_rosemoney_buy_seed", fields);

  if (answer.Succeeded()) {
    line += " 数量:" + seedsText;
    line += " 消耗金币: " + answer.Field("rosemoneyuse") +
            " 剩余金币: " + answer.Field("rosemoneyleft");
    session.log.LogActivity(line);
    // The answer says what is left; without that, what was spent comes off.
    FigureChange change{-TextToInt(answer.Field("rosemoneyuse")), 0, 0, std::nullopt};
    // The balance is set only if the answer names one, so a missing field is not taken for a
    // balance. With 60 spent and 940 left, the change carries both -60 and 940.
    if (const std::string left = answer.Field("rosemoneyleft"); !left.empty())
      change.goldNow = TextToInt(left);
    ChangeProfileFigures(session, change);
    return true;
  }
  // Two refusals are known by their wording and get a short text; others show the server's reason.
  if (Contains(answer.Text(), "种子需要达到等级")) {
    line += " ,等级不足,失败!";
  } else if (Contains(answer.Text(), "您当前的金币数量为")) {
    line += " ,金钱不足,失败!";
  } else {
    line += " ,失败原因: " + answer.FailureText();
  }
  session.log.LogActivity(line);
  return false;
}

}  // namespace floravin
