/*
 * Carries out the work on plots: harvest, theft, hoeing, sowing and care. Each action starts in
 * FindPlot, which brings the garden up to now and hands back the stored plot with its view; the
 * action decides by the view and writes the change through the stored plot. A refusal sets its
 * text before anything of the action itself is written, while a false with refusal untouched means
 * that a step on the database failed. The writes are chained with &&, so the first failure skips
 * the rest and the caller's rollback has to undo those already made.
 */
#include "server/world/garden_actions.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

#include "server/world/player_goods.h"

namespace floravin::server {
namespace {

// The reasons of the refusals. Only a seed shortage says "不足": the client buys a seed when
// a sowing refusal holds "足".
constexpr std::string_view kNoSuchPlot = "这块地不存在";
constexpr std::string_view kNothingSown = "这块地上没有种植物";
constexpr std::string_view kNotRipe = "还没有成熟";
constexpr std::string_view kWithered = "这块地上的植物已经枯萎了";
constexpr std::string_view kOwnGarden = "不能偷自己的花";
constexpr std::string_view kAlreadyStolen = "您已经偷过了";
constexpr std::string_view kStolenOut = "这块地的花已经被偷光了";
constexpr std::string_view kAlreadyEmpty = "这块地已经是空地了";
constexpr std::string_view kNotWithered = "这块地上的植物还没有枯萎,不能松土";
constexpr std::string_view kNeedsHoe = "这块地需要先松土";
constexpr std::string_view kOccupied = "这块地上已经种了植物";
constexpr std::string_view kUnknownPlant = "没有这种植物";
constexpr std::string_view kLandPlantOnWater = "水地只能种植水生植物";
constexpr std::string_view kWaterPlantOnLand = "水生植物只能种在水地里";
constexpr std::string_view kNoSeed = "种子不足,请先购买种子";
constexpr std::string_view kNoPests = "这块地没有虫子";
constexpr std::string_view kNoShade = "这块地不缺阳光";
constexpr std::string_view kNoWeeds = "这块地没有杂草";

// The view is worked out once, from the plot as loaded. Changing plot afterwards does not change
// view, so checks belong before changes.
struct PlotAt {
  Plot plot;
  PlotView view;
};

// The plot at now as viewer sees it, after the garden was brought up to now.
std::optional<PlotAt> FindPlot(Database& db, std::int64_t owner, std::int64_t viewer,
                               std::int64_t plotNo, std::int64_t now, std::string& refusal) {
  // This has to precede the cast to int below: a number such as 4294967297 would otherwise be cut
  // down to plot 1.
  if (plotNo < 1 || plotNo > std::numeric_limits<int>::max()) {
    refusal = kNoSuchPlot;
    return std::nullopt;
  }
  // Tending may harvest and sow again, so the plot is loaded only after this; one loaded earlier
  // could show a crop that is already gone.
  if (!PrepareGarden(db, owner, now)) return std::nullopt;
  const auto plot = LoadPlot(db, owner, static_cast<int>(plotNo));
  if (!plot) {
    refusal = kNoSuchPlot;
    return std::nullopt;
  }
  const bool ownerViews = viewer == owner;
  const PlotView view =
      ViewPlot(*plot, owner, ownerViews, StolenFrom(db, owner, *plot),
               !ownerViews && HasStolenFrom(db, owner, *plot, viewer), ReadNeedRules(db), now);
  return PlotAt{*plot, view};
}

// The refusal for a crop that cannot be taken, or none when the plot is ripe.
std::string_view UnripeReason(PlotPhase phase) {
  switch (phase) {
    case PlotPhase::kEmpty:
      return kNothingSown;
    case PlotPhase::kWithered:
      return kWithered;
    case PlotPhase::kGrowing:
      return kNotRipe;
    // A ripe plot gets the empty text, which the callers take as leave to go on.
    case PlotPhase::kRipe:
      break;
  }
  return {};
}

std::string_view NoNeedReason(Need need) {
  switch (need) {
    case Need::kPests:
      return kNoPests;
    case Need::kShade:
      return kNoShade;
    case Need::kWeeds:
      break;
  }
  return kNoWeeds;
}

}  // namespace

bool HarvestPlot(Database& db, std::int64_t owner, std::int64_t plotNo, std::int64_t now,
                 std::string& refusal, HarvestResult& result) {
  auto at = FindPlot(db, owner, owner, plotNo, now, refusal);
  if (!at) return false;
  if (const std::string_view reason = UnripeReason(at->view.phase); !reason.empty()) {
    refusal = reason;
    return false;
  }
  // The count is what thieves left, not the plant's full crop. A plant the table lacks brings no
  // experience or charm, since GrowthOf leaves both at 0.
  const PlantGrowth growth = GrowthOf(at->plot.plant);
  result.plant = at->plot.plant;
  result.count = at->view.left;
  result.experience = growth.experience;
  result.charm = growth.charm;
  // Plant and sownAt stay as they were, so this is still the same crop. Its phase is no longer
  // ripe, and a second harvest is refused as withered.
  at->plot.harvested = true;
  if (!AddToWarehouse(db, owner, result.plant, result.count) ||
      !AddExperience(db, owner, result.experience) || !AddCharm(db, owner, result.charm) ||
      !StorePlot(db, owner, at->plot)) {
    return false;
  }
  // Read after the crop was added, so the total includes it.
  result.total = WarehouseCount(db, owner, result.plant);
  return true;
}

bool StealFromPlot(Database& db, std::int64_t owner, std::int64_t thief, std::int64_t plotNo,
                   std::int64_t now, std::string& refusal, StealResult& result) {
  if (owner == thief) {
    refusal = kOwnGarden;
    return false;
  }
  const auto at = FindPlot(db, owner, thief, plotNo, now, refusal);
  if (!at) return false;
  if (const std::string_view reason = UnripeReason(at->view.phase); !reason.empty()) {
    refusal = reason;
    return false;
  }
  // Asked before the share is looked at, so a thief who already had a portion is told so even when
  // the share is used up as well.
  if (at->view.stealFlag == 3) {
    refusal = kAlreadyStolen;
    return false;
  }
  // A crop of 1 has a share of 0, so it is refused here although nobody has stolen from it.
  const std::int64_t share = ThievesShare(at->view.crop);
  if (at->view.stolen >= share) {
    refusal = kStolenOut;
    return false;
  }
  result.plant = at->plot.plant;
  // The last thief may get less than a portion: of a crop of 30 the share is 15 and a portion 3,
  // so with 14 already taken only 1 is left to take.
  result.count = std::min(ThiefPortion(at->view.crop), share - at->view.stolen);
  // The owner's plot row is not touched. The recorded theft reaches the owner through StolenFrom,
  // which lowers what a later harvest finds left.
  return RecordTheft(db, owner, at->plot, thief, result.count) &&
         AddToWarehouse(db, thief, result.plant, result.count);
}

bool HoePlot(Database& db, std::int64_t owner, std::int64_t plotNo, std::int64_t now,
             std::string& refusal, std::int64_t& experience) {
  auto at = FindPlot(db, owner, owner, plotNo, now, refusal);
  if (!at) return false;
  if (at->view.phase == PlotPhase::kEmpty) {
    refusal = kAlreadyEmpty;
    return false;
  }
  if (at->view.phase != PlotPhase::kWithered) {
    refusal = kNotWithered;
    return false;
  }
  // Built afresh instead of changing the loaded plot, so that plant, harvested flag, needs and
  // care times all fall back to their defaults; only the number and the kind of plot carry over.
  const Plot empty{.plotNo = at->plot.plotNo, .water = at->plot.water, .sownAt = now};
  experience = kHoeExperience;
  return StorePlot(db, owner, empty) && AddExperience(db, owner, experience);
}

bool SowPlot(Database& db, std::int64_t owner, std::int64_t plotNo, std::int64_t plant,
             std::int64_t now, std::string& refusal, std::int64_t& experience) {
  const auto at = FindPlot(db, owner, owner, plotNo, now, refusal);
  if (!at) return false;
  // Withered is asked first because the test after it holds for withered plots too and would give
  // the wrong reason.
  if (at->view.phase == PlotPhase::kWithered) {
    refusal = kNeedsHoe;
    return false;
  }
  if (at->view.phase != PlotPhase::kEmpty) {
    refusal = kOccupied;
    return false;
  }
  const PlantGrowth growth = GrowthOf(plant);
  // Past this point seedId comes from the table; for an unknown plant it is still 0.
  if (!growth.known) {
    refusal = kUnknownPlant;
    return false;
  }
  if (at->plot.water != growth.water) {
    refusal = at->plot.water ? kLandPlantOnWater : kWaterPlantOnLand;
    return false;
  }
  // AddSeeds would fail without a seed as well, but would leave refusal unset, and the client
  // needs this text to buy one.
  if (SeedCount(db, owner, growth.seedId) < 1) {
    refusal = kNoSeed;
    return false;
  }
  const Plot sown{
      .plotNo = at->plot.plotNo, .water = at->plot.water, .plant = plant, .sownAt = now};
  experience = kSowExperience;
  return AddSeeds(db, owner, growth.seedId, -1) && StorePlot(db, owner, sown) &&
         AddExperience(db, owner, experience);
}

bool CareForPlot(Database& db, std::int64_t owner, std::int64_t carer, std::int64_t plotNo,
                 Need need, std::int64_t now, std::string& refusal, std::int64_t& experience) {
  auto at = FindPlot(db, owner, carer, plotNo, now, refusal);
  if (!at) return false;
  const auto index = static_cast<std::size_t>(need);
  // Needs show only while a plant grows, so this one test also turns away empty, ripe and withered
  // plots, with the same text as for a growing plant without the need.
  if (!at->view.needs[index]) {
    refusal = NoNeedReason(need);
    return false;
  }
  // The time goes onto the owner's plot, while the experience below goes to the carer. As sownAt
  // is unchanged, the crop stays the same.
  at->plot.caredAt[index] = now;
  experience = kCareExperience;
  return StorePlot(db, owner, at->plot) && AddExperience(db, carer, experience);
}

}  // namespace floravin::server
