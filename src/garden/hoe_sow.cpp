/*
 * Clears and replants the user's own plots; a successful hoe can lead straight into a sowing.
 * HoePlot gets a plant from PlantToSow and passes it to SowPlot, which may buy a missing seed and
 * call itself once more. A success goes to the experience counter, the profile, the log and then
 * the garden list. Check boxes are read when a step reaches them, so one changed during a request
 * counts for what follows.
 */
#include "garden/hoe_sow.h"

#include <string>

#include "gamedata/crop_strategy_view.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/plant_shop_list.h"
#include "gamedata/player_profile.h"
#include "garden/garden_view.h"
#include "garden/seed_purchase.h"
#include "garden/status_counters.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"
#include "window/options.h"

namespace floravin {
namespace {

std::string OwnPlot(std::int64_t plotNo) { return "为自己,第 " + std::to_string(plotNo); }

}  // namespace

std::int64_t ChosenSowingPlant(const WindowState& window) {
  return ChosenValue(window, kSowingChoiceControl);
}

std::int64_t ChosenWaterPlant(const WindowState& window) {
  return ChosenValue(window, kWaterPlantChoice);
}

std::int64_t PlantToSow(RunContext& session, PlotKind kind) {
  const std::int64_t chosen = ChosenSowingPlant(session.window);
  if (kind == PlotKind::kWater || !session.window.Checked(kAutoCropChoiceBox)) return chosen;
  const CropConditions conditions = CurrentCropConditions(session.window, session.records);
  const CropGoal goal = ChosenCropGoal(session.window);
  // Worked out afresh for each sowing from the current level and gold, so two plots of the same
  // pass can get different plants once a purchase has changed the gold.
  const auto figures = ComputeCropFigures(session.records.shop.Get(), conditions);
  const auto best = BestCrop(figures, goal);
  const std::string means = "等级 " + std::to_string(conditions.level) + ", 金币 " +
                            std::to_string(conditions.gold);
  if (!best) {
    session.log.LogActivity("自动选种: " + means + " 没有可种的植物, 按播种设置播种 " +
                            PlantName(std::to_string(chosen)));
    return chosen;
  }
  // One flag picks both the wording and the figure, so the log names the measure by which the
  // plant was chosen.
  const bool gold = goal == CropGoal::kGold;
  session.log.LogActivity(
      "自动选种: " + best->name + " (" + (gold ? "每小时金币最多: " : "每小时经验最多: ") +
      PerHourText(gold ? best->goldPerHour : best->experiencePerHour) + ", 每季 " +
      std::to_string(best->cycleMinutes) + " 分钟; " + means + ")");
  return best->plantId;
}

void HoePlot(RunContext& session, std::int64_t plotNo, PlotKind kind) {
  const GameAnswer answer = GameCall(session, "rosary0904_hoe",
                                     "benew0908=1&soilno=" + std::to_string(plotNo));
  if (!answer.Succeeded()) {
    session.log.LogActivity(OwnPlot(plotNo) + " 块地松土,失败!");
    return;
  }
  const std::string experience = answer.Field("expericeadd");
  AddToCounter(session, RunCounter::kExperience, TextToInt(experience));
  ChangeProfileFigures(session, {0, TextToInt(experience), 0, std::nullopt});
  session.log.LogActivity(OwnPlot(plotNo) + " 块地松土,增加经验: " + experience);
  // Emptied in the view before the sowing starts, because SowPlot writes the new seed into the
  // same row. In the other order the fresh seed would be shown as an empty plot.
  ShowOwnPlotHoed(session, plotNo);
  if (session.window.Checked(kAutoSowBox)) {
    // Passing false gives this sowing its own chance to buy a seed.
    SowPlot(session, plotNo, PlantToSow(session, kind), false, kind);
  }
}

void SowPlot(RunContext& session, std::int64_t plotNo, std::int64_t plant, bool isRetry,
             PlotKind kind) {
  if (kind == PlotKind::kWater) {
    // For a water plot the caller's plant is dropped: called with 7 while 12 is chosen for water,
    // it sows 12.
    plant = ChosenWaterPlant(session.window);
    if (plant <= 0) return;
  }
  const std::string plantText = std::to_string(plant);
  const GameAnswer answer =
      GameCall(session, "rosary0904_soil_plant_rose",
               "benew0908=2&soilno=" + std::to_string(plotNo) + "&rosetype=" + plantText);
  const std::string name = PlantName(plantText);
  const std::string line = OwnPlot(plotNo) + " 块地播种 " + name;
  if (answer.Succeeded()) {
    const std::string experience = answer.Field("addexperice");
    AddToCounter(session, RunCounter::kExperience, TextToInt(experience));
    ChangeProfileFigures(session, {0, TextToInt(experience), 0, std::nullopt});
    session.log.LogActivity(line + "增加经验: " + experience);
    ShowOwnPlotSown(session, plotNo, plant);
    return;
  }
  // isRetry bounds the recursion: one call makes at most two sowing requests and one purchase. A
  // water plot short of seed goes straight to the failure line.
  if (session.window.Checked(kAutoBuySeedBox) && !isRetry && Contains(answer.Text(), "足") &&
      kind == PlotKind::kLand) {
    session.log.LogActivity(line + " ,种子不足,自动购买!");
    // The shop sells by seed number, so the plant number is translated first. The count is passed
    // as text because BuySeed checks it as text.
    if (BuySeed(session, SeedOfPlant(plantText), "1", name)) {
      // The retry logs its own outcome, and the return keeps the first refusal from being logged
      // after it.
      SowPlot(session, plotNo, plant, true, kind);
      return;
    }
  }
  session.log.LogActivity(line + " ,失败原因: " + answer.FailureText());
}

}  // namespace floravin
