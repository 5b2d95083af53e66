/*
 * Builds the garden page's JSON in two steps. GardenPageState first brings the garden up to date
 * and loads the account, plots and views inside one transaction, then formats these local copies
 * after it has ended. PlotState merges a stored plot with its computed view, and PlayerState adds
 * the levels worked out from the point totals. The same now is used throughout, so all countdowns
 * refer to one moment.
 */
#include "server/routes/garden_page_state.h"

#include <string>
#include <vector>

#include "gamedata/level_thresholds.h"
#include "gamedata/plant_catalogue.h"
#include "server/world/date_time_text.h"
#include "server/world/garden.h"
#include "server/world/plant_growth.h"

namespace floravin::server {
namespace {

std::string PlantName(std::int64_t plant) {
  const PlantRecord* record = CarriedPlantCatalogue().FindByPlantId(std::to_string(plant));
  // A plant missing from the catalogue still gets a visible name made from its number, such as
  // 植物216.
  return record != nullptr ? record->name : "植物" + std::to_string(plant);
}

const char* PhaseName(PlotPhase phase) {
  switch (phase) {
    case PlotPhase::kEmpty:
      return "empty";
    case PlotPhase::kGrowing:
      return "growing";
    case PlotPhase::kRipe:
      return "ripe";
    case PlotPhase::kWithered:
      return "withered";
  }
  return "empty";
}

// Seconds from now until the plant's next stage begins; 0 when none is left before ripeness.
std::int64_t NextStageIn(const Plot& plot, std::int64_t now) {
  const PlantGrowth growth = GrowthOf(plot.plant);
  const std::int64_t grown = now - plot.sownAt;
  // Takes the first start later than the plant's age, which relies on ascending starts. The last
  // entry is left out: with starts 0, 3600 and 7200, an age of 1000 gives 2600, but an age of 5000
  // gives 0.
  for (std::size_t i = 0; i + 1 < growth.stageStarts.size(); ++i) {
    if (growth.stageStarts[i] > grown) return growth.stageStarts[i] - grown;
  }
  return 0;
}

Answer PlotState(const Plot& plot, const PlotView& view, std::int64_t now) {
  std::string name;
  std::string stageName;
  std::string note;
  // These stay 0 unless the phase sets them, which is how the page sees that a countdown does not
  // apply.
  std::int64_t nextStageIn = 0, ripeIn = 0, witherIn = 0;
  JsonArray needs;
  switch (view.phase) {
    case PlotPhase::kEmpty:
      name = view.water ? kEmptyWaterName : kEmptyLandName;
      stageName = name;
      note = view.water ? "可种水生植物" : "可以播种";
      break;
    case PlotPhase::kGrowing:
      name = PlantName(plot.plant);
      // The stage indexes the name table directly, so it must lie within 0 to 5.
      stageName = kStageNames[view.stage];
      for (std::size_t need = 0; need < kNeedCount; ++need) {
        if (view.needs[need]) needs.Text(kNeedNames[need]);
      }
      nextStageIn = NextStageIn(plot, now);
      ripeIn = view.ripeAt - now;
      break;
    case PlotPhase::kRipe:
      name = PlantName(plot.plant);
      stageName = kStageNames[kRipeStage];
      // The withering time counts from ripeness: 600 seconds after ripeAt, the result is
      // kWitherSeconds less 600.
      witherIn = view.ripeAt + kWitherSeconds - now;
      note = view.stolen > 0 ? "被偷 " + std::to_string(view.stolen) : "可以摘取";
      break;
    case PlotPhase::kWithered:
      name = PlantName(plot.plant);
      stageName = kStageNames[0];
      // Harvested and withered plots share this phase and stage name; only the harvested flag
      // tells them apart, through the note.
      note = plot.harvested ? "已收获，待锄地" : "已枯萎，待锄地";
      break;
  }
  Answer state;
  // Every phase writes the same members. The water flag goes through Raw() because Answer has no
  // adder for booleans.
  state.Number("no", view.plotNo)
      .Raw("water", view.water ? "true" : "false")
      .Text("phase", PhaseName(view.phase))
      .Number("plant", plot.plant)
      .Text("name", name)
      .Number("stage", view.stage)
      .Text("stageName", stageName)
      .Array("needs", needs)
      .Number("nextStageIn", nextStageIn)
      .Number("ripeIn", ripeIn)
      .Number("witherIn", witherIn)
      .Number("crop", view.crop)
      .Number("stolen", view.stolen)
      .Number("left", view.left)
      .Text("note", note);
  return state;
}

Answer PlayerState(const Account& account) {
  const auto& experience = ExperienceThresholds();
  const auto& charm = CharmThresholds();
  Answer player;
  player.Number("uin", account.uin)
      .Text("nickname", account.nickname)
      .Number("gold", account.rosemoney)
      .Number("experience", account.experice)
      .Number("experienceLevel", LevelForPoints(account.experice, experience))
      .Number("experienceNext", NextLevelFigure(account.experice, experience).value_or(0))
      .Number("charm", account.charmtotal)
      .Number("charmLevel", LevelForPoints(account.charmtotal, charm))
      .Number("charmNext", NextLevelFigure(account.charmtotal, charm).value_or(0));
  return player;
}

}  // namespace

std::optional<Answer> GardenPageState(World& world, std::int64_t uin, std::int64_t now) {
  std::optional<Account> account;
  std::vector<Plot> plots;
  std::vector<PlotView> views;
  // One transaction: the garden is brought up to now and read with the figures of the same
  // moment.
  const bool read = world.Transaction([&](Database& db) {
    account = world.FindAccount(uin);
    // The account is looked up first, so an unknown uin ends here before PrepareGarden is called.
    if (!account || !PrepareGarden(db, uin, now)) return false;
    plots = LoadGarden(db, uin);
    views = ViewGarden(db, uin, uin, now);
    // The loop below uses one index for both lists, so unequal lengths count as a failed read
    // instead of running past the shorter one.
    return plots.size() == views.size();
  });
  if (!read) return std::nullopt;

  JsonArray plotStates;
  // Plots and views are paired by position, so LoadGarden and ViewGarden must return them in the
  // same order.
  for (std::size_t i = 0; i < plots.size(); ++i) plotStates.Object(PlotState(plots[i], views[i], now));
  Answer state = Answer::Success();
  state.Text("servertime", LocalDateTimeText(now))
      .Object("player", PlayerState(*account))
      .Array("plots", plotStates);
  return state;
}

}  // namespace floravin::server
