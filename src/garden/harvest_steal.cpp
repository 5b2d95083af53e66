/*
 * Takes one ripe crop with a single request and passes the answer on to the counters, the log and
 * the follow-up work. HarvestOrSteal picks the request by owner.own and hands a successful answer
 * to Harvest or Steal, which book the crop, log it and then offer it for sale. A harvest goes on
 * to HoePlot, which may sow, so one call can mean several requests in a row.
 */
#include "garden/harvest_steal.h"

#include <string>

#include "gamedata/goods_sale.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/player_profile.h"
#include "garden/garden_view.h"
#include "garden/status_counters.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

std::int64_t SellPrice(const std::string& plant) {
  return TextToInt(PlantSellPrice(plant));
}

// The crop goes into the sale request as the number it is, whatever else the answer wrote.
void SellCrop(RunContext& session, const std::string& plant, const std::string& count) {
  if (session.window.Checked(kAutoSellBox)) {
    SellGoods(session, std::to_string(TextToInt(plant)), count);
  }
}

// The opening shared by the steal line and the refusal line, so a refused harvest in the own
// garden is logged in these words too.
std::string FriendPlot(const GardenOwner& owner, std::int64_t plotNo) {
  return "偷取好友 " + owner.name + " (" + std::to_string(owner.number) + ") 第 " +
         std::to_string(plotNo) + " 块地";
}

void Steal(RunContext& session, const GardenOwner& owner, std::int64_t plotNo,
           const GameAnswer& answer) {
  const std::string plant = answer.Field("stealrosetype");
  const std::string count = answer.Field("stealcount");
  // 3 plants at a price of 20 make 60, which goes to both the steal total and the overall income.
  // It is booked whether or not the crop is then sold, since the sale box is not looked at until
  // SellCrop.
  const std::int64_t value = CountTimesPrice(TextToInt(count), SellPrice(plant));
  AddToCounter(session, RunCounter::kStealCount, TextToInt(count));
  AddToCounter(session, RunCounter::kStealValue, value);
  AddToCounter(session, RunCounter::kIncome, value);
  session.Count(RunEvent::kSteal, TextToInt(count), value);
  session.log.LogActivity(FriendPlot(owner, plotNo) + "的 " + PlantName(plant) +
                          " 数量: " + count);
  SellCrop(session, plant, count);
}

void Harvest(RunContext& session, std::int64_t plotNo, PlotKind kind, const GameAnswer& answer) {
  const std::string plant = answer.Field("igainrosetype");
  const std::string count = answer.Field("igainrosecount");
  const std::string charm = answer.Field("addcharm");
  const std::string experience = answer.Field("addexperice");
  // The field's name ends in the plant number: plant "12" reads "vegetablefruit12".
  const std::string total = answer.Field("vegetablefruit" + plant);
  const std::int64_t value = CountTimesPrice(TextToInt(count), SellPrice(plant));
  AddToCounter(session, RunCounter::kHarvestCount, TextToInt(count));
  AddToCounter(session, RunCounter::kHarvestValue, value);
  AddToCounter(session, RunCounter::kIncome, value);
  AddToCounter(session, RunCounter::kExperience, TextToInt(experience));
  AddToCounter(session, RunCounter::kCharm, TextToInt(charm));
  // The gold change is 0 and no new balance is given: the harvest's value counts as income above,
  // but the profile's gold is left alone here.
  ChangeProfileFigures(session, {0, TextToInt(experience), TextToInt(charm), std::nullopt});
  session.Count(RunEvent::kHarvest, TextToInt(count), value);
  session.log.LogActivity("摘取自己,第 " + std::to_string(plotNo) + " 块地的 " +
                          PlantName(plant) + " 数量: " + count + " 魅力: +" + charm +
                          " 经验: +" + experience + " 总数量: " + total);
  // This must come before HoePlot, which on success shows the plot as empty and may then show a
  // new seed. Run afterwards, it would put a withered plant over either of them.
  ShowOwnPlotHarvested(session, plotNo);
  SellCrop(session, plant, count);
  HoePlot(session, plotNo, kind);
}

}  // namespace

bool HarvestOrSteal(RunContext& session, const GardenOwner& owner, std::int64_t plotNo,
                    PlotKind kind) {
  const std::string plot = std::to_string(plotNo);
  const GameAnswer answer =
      owner.own ? GameCall(session, "rosary0904_gain", "benew0908=2&soilno=" + plot)
                : GameCall(session, "rosary0904_steal",
                           "benew0908=1&soilno=" + plot +
                               "&frienduin=" + std::to_string(owner.number));
  // The result tells only whether the crop was taken. A sale, hoe or sowing that fails later does
  // not turn true into false.
  if (!answer.Succeeded()) {
    session.log.LogActivity(FriendPlot(owner, plotNo) + ",原因: " + answer.FailureText());
    return false;
  }
  if (owner.own) {
    Harvest(session, plotNo, kind, answer);
  } else {
    Steal(session, owner, plotNo, answer);
  }
  return true;
}

}  // namespace floravin
