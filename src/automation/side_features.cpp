#include "automation/side_features.h"

#include "base/checked_numbers.h"
#include "gamedata/plant_catalogue.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"
#include "text/utf8.h"

namespace floravin {
namespace {

constexpr std::string_view kShakeFields = "benew0908=1&type=5&kind=5";
constexpr int kShakePlays = 3;
constexpr int kGiftTypes = 10;

// The tree's replies are read as they stand, without escaping first.
void LogShakeReply(Session& session, const GameAnswer& answer) {
  if (!answer.Succeeded()) return;
  const std::string step = LogSafeText(answer.RawField("currentstep"));
  const std::string award = LogSafeText(RemoveAll(answer.RawField("currentawardname"), "\""));
  session.log.LogActivity("第" + step + "次摇花成功,获得: " + award);
}

}  // namespace

void RunSideFeatures(Session& session) {
  if (session.window.Checked(kShakeTreeBox)) ShakeTree(session);
  if (session.window.Checked(kDigTreasureBox)) DigTreasure(session);
  if (session.window.Checked(kCollectGiftsBox)) CollectGifts(session);
  if (session.window.Checked(kWaterFriendBox)) WaterFriend(session);
}

void ShakeTree(Session& session) {
  LogShakeReply(session, GameCall(session, "rosary0903_begin_play", kShakeFields));
  for (int play = 0; play < kShakePlays; ++play) {
    LogShakeReply(session, GameCall(session, "rosary0903_play", kShakeFields));
  }
}

void DigTreasure(Session& session) {
  const GameAnswer answer = GameCall(session, "rosary0903_dig_pet", "benew0908=1");
  if (!answer.Succeeded()) return;
  const std::string award = LogSafeText(RemoveAll(answer.RawField("awardname"), "\""));
  session.log.LogActivity("自动挖宝成功,获得: " + award);
}

void CollectGifts(Session& session) {
  for (int type = 1; type <= kGiftTypes; ++type) {
    GameCall(session, "rosary0912_gamevip_gifts",
             "gifttype=" + std::to_string(type) + "&benew0908=1");
  }
}

void WaterFriend(Session& session) {
  const std::string target = session.window.Text(kWaterTargetEdit);
  const auto account = CheckedAccountNumber(target);
  if (!account) {
    session.log.LogActivity("自动为 " + target + " 浇水失败: 浇水目标不是有效的QQ号码!");
    return;
  }
  const std::string friendNumber = std::to_string(*account);
  const GameAnswer answer = GameCall(session, "rosary0903_send",
                                     "frienduin=" + friendNumber + "&rosetype=37&benew0908=1");
  if (!answer.Succeeded()) return;
  session.log.LogActivity("自动为 " + friendNumber + " 浇水成功!");
}

}  // namespace floravin
