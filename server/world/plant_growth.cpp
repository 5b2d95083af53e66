/*
 * Turns a plant's text row in the catalogue into numbers, with minutes made seconds, or makes up
 * timings from the plant number when no usable row exists. StageAfter then reads a stage off those
 * timings.
 */
#include "server/world/plant_growth.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gamedata/plant_catalogue.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

constexpr std::int64_t kFirstWaterPlant = 700;
constexpr std::int64_t kLastWaterPlant = 709;
// A plant number the table lacks grows for at most this many minutes (a year).
constexpr std::int64_t kLongestUnknownMinutes = 366 * 24 * 60;

}  // namespace

// Each start reached adds one stage: with starts at 60, 120, 180 and 240, second 130 has passed
// two and gives stage 3.
int PlantGrowth::StageAfter(std::int64_t secondsSinceSowing) const {
  int stage = kSeedStage;
  for (std::int64_t start : stageStarts) {
    if (secondsSinceSowing >= start) ++stage;
  }
  return stage;
}

PlantGrowth GrowthOf(std::int64_t plantId) {
  PlantGrowth growth;
  growth.plantId = plantId;
  growth.water = IsWaterPlant(plantId);
  const PlantRecord* record = CarriedPlantCatalogue().FindByPlantId(std::to_string(plantId));
  const std::vector<std::string> minutes =
      record != nullptr ? Split(record->stageMinutes, ",") : std::vector<std::string>{};
  // A row without exactly four stage times counts as unknown too. Number 8 ripens after 480
  // seconds, with starts at 120, 240, 360 and 480.
  if (plantId <= 0 || minutes.size() != growth.stageStarts.size()) {
    const std::int64_t ripe = std::clamp<std::int64_t>(plantId, 0, kLongestUnknownMinutes) * 60;
    growth.stageStarts = {ripe / 4, ripe / 2, ripe * 3 / 4, ripe};
    return growth;
  }
  for (std::size_t i = 0; i < minutes.size(); ++i) {
    growth.stageStarts[i] = TextToInt(minutes[i]) * 60;
  }
  growth.known = true;
  growth.seedId = TextToInt(record->seedId);
  // Keeps a ripe plot from holding nothing.
  growth.crop = std::max<std::int64_t>(1, TextToInt(record->yield));
  growth.experience = TextToInt(record->experience);
  growth.charm = TextToInt(record->charm);
  return growth;
}

bool IsWaterPlant(std::int64_t plantId) {
  return plantId >= kFirstWaterPlant && plantId <= kLastWaterPlant;
}

}  // namespace floravin::server
