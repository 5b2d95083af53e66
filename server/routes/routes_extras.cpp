// The daily extras: shaking the flower tree (a begin and three plays a day), digging for
// treasure (once a day), the membership gifts (blue-diamond members, each type once a day),
// watering a friend's garden (each friend once a day) and sending roses to another player.
// Days are the server clock's local days.
#include <string>

#include "gamedata/plant_catalogue.h"
#include "server/world/daily_awards.h"
#include "server/routes/feature_routes.h"
#include "server/world/player_goods.h"
#include "server/routes/world_change.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

// Plays that may follow the begin, which is not among them: a full day counts up to kShakePlays +
// 1 = 4.
constexpr std::int64_t kShakePlays = 3;
constexpr std::int64_t kGiftTypes = 10;
constexpr std::int64_t kWateringItem = 37;
constexpr std::int64_t kFirstRose = 21;
constexpr std::int64_t kLastRose = 36;

// Both fields must be present and equal to 5; a missing one compares unequal, so the call is
// refused before the world is touched.
bool IsTreeShake(const GameCall& call) {
  return call.form.Int("type") == 5 && call.form.Int("kind") == 5;
}

// Step 1 is the begin; steps 2 to 4 are the plays.
Answer Shake(GameCall& call, bool begin) {
  if (!IsTreeShake(call)) return Answer::Refusal("参数错误");
  const std::string day = ServerDay(call.server.clock);
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    // One counter holds the begin and the plays together: 0 means not begun, 1 begun, 4 all plays
    // used.
    const std::int64_t done = DailyCount(db, call.uin, day, "shake");
    if (begin && done > 0) {
      refusal = "今天已经摇过花树了,明天再来吧";
      return false;
    }
    if (!begin && done == 0) {
      refusal = "请先开始摇花";
      return false;
    }
    // Greater than, not equal: at 3 only two plays have been made and the last is still open, at 4
    // it is refused.
    if (!begin && done > kShakePlays) {
      refusal = "今天的摇花次数已经用完了,明天再来吧";
      return false;
    }
    const std::int64_t step = done + 1;
    const DailyAward& award = DrawAward(ShakeAwards(), call.uin, day, step);
    // A failure here returns false without setting a refusal text of its own, unlike the checks
    // above.
    if (!AddDailyCount(db, call.uin, day, "shake") || !award.GiveTo(db, call.uin)) return false;
    // The begin is step 1 and leaves 3, the last play is step 4 and leaves 0.
    answer.Number("currentstep", step)
        .Text("currentawardname", award.Name())
        .Number("leftstep", kShakePlays + 1 - step);
    return true;
  });
}

Answer Dig(GameCall& call) {
  const std::string day = ServerDay(call.server.clock);
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    if (DailyCount(db, call.uin, day, "dig") > 0) {
      refusal = "今天已经挖过宝了,明天再来吧";
      return false;
    }
    // The step is fixed at 1 because a day has a single dig.
    const DailyAward& award = DrawAward(DigAwards(), call.uin, day, 1);
    if (!AddDailyCount(db, call.uin, day, "dig") || !award.GiveTo(db, call.uin)) return false;
    answer.Text("awardname", award.Name());
    return true;
  });
}

Answer CollectGift(GameCall& call) {
  const auto type = call.form.Int("gifttype");
  const std::string day = ServerDay(call.server.clock);
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    const auto account = call.server.world.FindAccount(call.uin);
    if (!account) return false;
    // Membership is checked before the type, so a non-member sending a wrong type is told about
    // the membership.
    if (account->isGamevip <= 0) {
      refusal = "您还不是蓝钻用户,不能领取礼包";
      return false;
    }
    if (!type || *type < 1 || *type > kGiftTypes) {
      refusal = "礼包类型不正确";
      return false;
    }
    // Each type has a counter of its own, gift1 to gift10, so taking one leaves the others open
    // that day.
    const std::string counter = "gift" + std::to_string(*type);
    if (DailyCount(db, call.uin, day, counter) > 0) {
      refusal = "今天已经领取过这个礼包了";
      return false;
    }
    const DailyAward award = MembershipGift(*type);
    if (!AddDailyCount(db, call.uin, day, counter) || !award.GiveTo(db, call.uin)) return false;
    answer.Number("gifttype", *type).Text("awardname", award.Name());
    return true;
  });
}

// Watering (rosetype 37) or sending roses (rosetype 21 to 36) to the account frienduin.
Answer Send(GameCall& call) {
  const auto target = call.form.Int("frienduin");
  const auto item = call.form.Int("rosetype");
  const std::string day = ServerDay(call.server.clock);
  return ChangeWorld(call.server.world, [&](Database& db, std::string& refusal, Answer& answer) {
    if (!target || !call.server.world.FindAccount(*target)) {
      refusal = "对方帐号不存在";
      return false;
    }
    // Sending to oneself would leave the stock as it was and still raise the charm.
    if (*target == call.uin) {
      refusal = "不能赠送给自己";
      return false;
    }
    // Watering ends inside this branch: it needs no sendcount and moves no goods. A missing
    // rosetype does not equal 37 and falls through to the refusal below.
    if (item == kWateringItem) {
      // The friend's number is part of the counter's name, so the daily limit holds per friend.
      const std::string counter = "water" + std::to_string(*target);
      if (DailyCount(db, call.uin, day, counter) > 0) {
        refusal = "今天已经为这位好友浇过水了";
        return false;
      }
      if (!AddDailyCount(db, call.uin, day, counter)) return false;
      answer.Number("frienduin", *target);
      return true;
    }
    if (!item || *item < kFirstRose || *item > kLastRose) {
      refusal = "只能赠送玫瑰";
      return false;
    }
    const auto count = call.form.Int("sendcount");
    // The count must be positive, since a negative one would turn the withdrawal below into a gain
    // for the sender.
    if (!count || *count <= 0) {
      refusal = "赠送数量不正确";
      return false;
    }
    if (WarehouseCount(db, call.uin, *item) < *count) {
      refusal = "仓库中的玫瑰数量不足";
      return false;
    }
    // Roses received make the receiver more charming, by the rose's charm for each.
    const PlantRecord* rose = CarriedPlantCatalogue().FindByPlantId(std::to_string(*item));
    std::int64_t charm = 0;
    // Charm is the rose's charm times the count, so 10 roses of charm 5 give 50. A product too
    // large for 64 bits ends the call before any rose moves.
    if (rose == nullptr || __builtin_mul_overflow(TextToInt(rose->charm), *count, &charm)) {
      return false;
    }
    // The sender's stock is reduced first, and the chain stops at the first step that fails.
    if (!AddToWarehouse(db, call.uin, *item, -*count) ||
        !AddToWarehouse(db, *target, *item, *count) || !AddCharm(db, *target, charm)) {
      return false;
    }
    answer.Number("frienduin", *target).Number("rosetype", *item).Number("sendcount", *count);
    return true;
  });
}

}  // namespace

void RegisterExtrasRoutes(RouteRegistry& routes) {
  // Begin and play share one handler and one daily counter; only the flag tells them apart.
  routes.Game("/cgi-bin/rosary0903_begin_play", [](GameCall& call) { return Shake(call, true); });
  routes.Game("/cgi-bin/rosary0903_play", [](GameCall& call) { return Shake(call, false); });
  routes.Game("/cgi-bin/rosary0903_dig_pet", Dig);
  routes.Game("/cgi-bin/rosary0912_gamevip_gifts", CollectGift);
  routes.Game("/cgi-bin/rosary0903_send", Send);
}

}  // namespace floravin::server
