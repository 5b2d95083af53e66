// The profile call: the player's number, nickname, gold, experience and charm with their
// levels, then the warehouse ("vegetablefruit" + plant number) and the seed package
// ("vegetableseed" + seed number), each by number.
#include <optional>

#include "gamedata/level_thresholds.h"
#include "server/routes/feature_routes.h"
#include "server/world/player_goods.h"

namespace floravin::server {
namespace {

Answer ProfileAnswer(World& world, std::int64_t uin) {
  // One read for the account and its goods, so that a sale or purchase in between cannot
  // show the gold of one moment with the goods of another.
  std::optional<Account> account;
  std::vector<GoodsLine> fruits;
  std::vector<GoodsLine> seeds;
  world.Read([&](const Database& db) {
    account = world.FindAccount(uin);
    fruits = WarehouseLines(db, uin);
    seeds = SeedLines(db, uin);
  });
  if (!account) return Answer::Refusal("帐号不存在");

  Answer answer = Answer::Success();
  answer.Number("uin", account->uin)
      .Text("usernic", account->nickname)
      .Number("is_gamevip", account->isGamevip)
      .Text("paylevelname", account->paylevelname)
      .Number("charmlevel", LevelForPoints(account->charmtotal, CharmThresholds()))
      .Number("charmtotal", account->charmtotal)
      .Number("expericelevel", LevelForPoints(account->experice, ExperienceThresholds()))
      .Number("experice", account->experice)
      .Number("rosemoney", account->rosemoney);
  for (const auto& line : fruits) {
    answer.Number("vegetablefruit" + std::to_string(line.id), line.count);
  }
  for (const auto& line : seeds) {
    answer.Number("vegetableseed" + std::to_string(line.id), line.count);
  }
  return answer;
}

}  // namespace

void RegisterProfileRoutes(RouteRegistry& routes) {
  routes.Game("/cgi-bin/rosary0909_get_init_first_self",
              [](GameCall& call) { return ProfileAnswer(call.server.world, call.uin); });
}

}  // namespace floravin::server
