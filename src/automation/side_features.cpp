/*
 * Sends small game requests one after another on the calling thread and turns successful replies
 * into log lines. RunSideFeatures reads a box right before its extra, so a box changed while an
 * earlier extra is on the network still counts. The extras share nothing but the session, and none
 * hands a result to the next.
 */
#include "automation/side_features.h"

#include "gamedata/plant_catalogue.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"
#include "window/options.h"
#include "text/utf8.h"

namespace floravin {
namespace {

constexpr std::string_view kShakeFields = "benew0908=1&type=5&kind=5";
constexpr int kShakePlays = 3;
constexpr int kGiftTypes = 10;

// The tree's replies are read as they stand, without escaping first.
void LogShakeReply(RunContext& session, const GameAnswer& answer) {
  // A refused begin or play returns here without ending ShakeTree's loop, so four requests go out
  // and anything from zero to four lines are logged.
  if (!answer.Succeeded()) return;
  const std::string step = LogSafeText(answer.RawField("currentstep"));
  const std::string award = LogSafeText(RemoveAll(answer.RawField("currentawardname"), "\""));
  session.log.LogActivity("第" + step + "次摇花成功,获得: " + award);
}

}  // namespace

void RunSideFeatures(RunContext& session) {
  if (session.window.Checked(kShakeTreeBox)) ShakeTree(session);
  if (session.window.Checked(kDigTreasureBox)) DigTreasure(session);
  if (session.window.Checked(kCollectGiftsBox)) CollectGifts(session);
  if (session.window.Checked(kWaterFriendBox)) WaterFriend(session);
}

void ShakeTree(RunContext& session) {
  LogShakeReply(session, GameCall(session, "rosary0903_begin_play", kShakeFields));
  for (int play = 0; play < kShakePlays; ++play) {
    LogShakeReply(session, GameCall(session, "rosary0903_play", kShakeFields));
  }
}

void DigTreasure(RunContext& session) {
  const GameAnswer answer = GameCall(session, "rosary0903_dig_pet", "benew0908=1");
  if (!answer.Succeeded()) return;
  const std::string award = LogSafeText(RemoveAll(answer.RawField("awardname"), "\""));
  session.log.LogActivity("自动挖宝成功,获得: " + award);
}

void CollectGifts(RunContext& session) {
  for (int type = 1; type <= kGiftTypes; ++type) {
    GameCall(session, "rosary0912_gamevip_gifts",
             "gifttype=" + std::to_string(type) + "&benew0908=1");
  }
}

void WaterFriend(RunContext& session) {
  const AccountNumberText target = AccountNumberIn(session.window, kWaterTargetEdit);
  // Tested before the number, so that a blank box gets the once-a-run note and not the failure
  // line below, which is logged on each call.
  if (TrimBlanks(target.text).empty()) {
    // Nobody to water is no failure: the run is told once.
    session.log.LogActivityOnce(kWaterFriendBox, "自动浇水: 未填写目标号码, 本次运行不浇水");
    return;
  }
  if (!target.number) {
    session.log.LogActivity("自动为 " + target.text + " 浇水失败: 浇水目标不是有效的QQ号码!");
    return;
  }
  // The request carries the parsed number written out afresh, not the typed text, so a character
  // such as & in the box cannot alter the form fields.
  const std::string friendNumber = std::to_string(*target.number);
  const GameAnswer answer = GameCall(session, "rosary0903_send",
                                     "frienduin=" + friendNumber + "&rosetype=37&benew0908=1");
  if (!answer.Succeeded()) return;
  session.log.LogActivity("自动为 " + friendNumber + " 浇水成功!");
}

}  // namespace floravin
