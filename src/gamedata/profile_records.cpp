/*
 * Converts a profile answer into figures, warehouse lines and seed lines, and keeps the known
 * figures up to date. ReadProfileAnswer only extracts what the answer holds; MergeProfile then
 * lays those figures over the known ones, while ApplyFigureChange adjusts them by gains and costs
 * between profile loads. Both finish in WorkOutLevel, so the next-level figures and percentages
 * are derived from the points and not read from the answer. An empty optional means "not known"
 * throughout and is kept distinct from 0.
 */
#include "gamedata/profile_records.h"

#include <algorithm>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "gamedata/level_thresholds.h"
#include "gamedata/plant_catalogue.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::string_view kFruitPrefix = "vegetablefruit";
constexpr std::string_view kSeedPrefix = "vegetableseed";

// The text of the first member called name, when the answer has one.
std::optional<std::string> MemberText(const ResponseDocument& document, std::string_view name) {
  for (const auto& member : document.Members()) {
    if (member.name == name) return member.text;
  }
  return std::nullopt;
}

// An absent member gives no value, so MergeProfile keeps the old figure; a member that is present
// but holds no number gives 0 and replaces it.
std::optional<std::int64_t> MemberNumber(const ResponseDocument& document, std::string_view name) {
  const auto text = MemberText(document, name);
  if (!text) return std::nullopt;
  return TextToInt(*text);
}

// count × unit price; a product past the int64 range is held at its end.
std::int64_t TotalPrice(std::int64_t unitPrice, std::int64_t count) {
  std::int64_t total = 0;
  if (__builtin_mul_overflow(unitPrice, count, &total)) {
    // An overflow needs two nonzero factors, so their signs alone decide which end of the range
    // applies.
    const bool negative = (unitPrice < 0) != (count < 0);
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  return total;
}

// The next-level figure (kept when points are past the last threshold) and the percentage.
void WorkOutLevel(std::int64_t points, const std::vector<std::int64_t>& thresholds,
                  std::optional<std::int64_t>& next, std::optional<LevelPercent>& percent) {
  // With thresholds 100 and 300, 150 points give next 300 and 50 percent. At 300 points no higher
  // figure exists, so a known next of 300 stays and the percentage becomes 100. If next was never
  // known, 0 is passed on, no percentage results and the top-level mark is set.
  if (const auto figure = NextLevelFigure(points, thresholds)) next = *figure;
  const auto value = PercentOfNextLevel(points, next.value_or(0));
  percent = value ? LevelPercent{false, *value} : LevelPercent{true, 0};
}

template <typename T>
void Take(std::optional<T>& known, const std::optional<T>& answered) {
  if (answered) known = answered;
}

}  // namespace

WarehouseGoods MakeWarehouseGoods(std::int64_t plantId, std::int64_t count) {
  const std::string key = std::to_string(plantId);
  WarehouseGoods goods;
  goods.plantId = plantId;
  goods.name = PlantName(key);
  goods.count = count;
  goods.buyPrice = TextToInt(PlantBuyPrice(key));
  goods.sellPrice = TextToInt(PlantSellPrice(key));
  // Valued at the selling price. For a plant the table lacks, the price is its own number: 2 units
  // of an unlisted plant 999 total 1998.
  goods.total = TotalPrice(goods.sellPrice, count);
  return goods;
}

PackageSeeds MakePackageSeeds(std::int64_t seedId, std::int64_t count) {
  const std::string key = std::to_string(seedId);
  PackageSeeds seeds;
  seeds.seedId = seedId;
  // PlantOfSeed gives an unlisted seed number back unchanged, so such a seed appears with its own
  // number as plant number.
  seeds.plantId = TextToInt(PlantOfSeed(key));
  seeds.name = SeedName(key);
  seeds.count = count;
  return seeds;
}

ProfileAnswer ReadProfileAnswer(const ResponseDocument& document) {
  ProfileAnswer answer;
  for (std::string name : ResponseFieldNames(document)) {
    if (Contains(name, kFruitPrefix)) {
      // The count has to be read before the prefix is removed, because the full name is the key to
      // the field. "vegetablefruit21" with the text "5" becomes 5 units of plant 21.
      const std::int64_t count = TextToInt(ResponseField(document, name));
      name = RemoveAll(name, kFruitPrefix);
      answer.warehouse.push_back(MakeWarehouseGoods(TextToInt(name), count));
    }
    // The fruit prefix is already gone from the name here.
    if (Contains(name, kSeedPrefix)) {
      const std::int64_t count = TextToInt(ResponseField(document, name));
      name = RemoveAll(name, kSeedPrefix);
      answer.seedPackage.push_back(MakePackageSeeds(TextToInt(name), count));
    }
  }

  PlayerProfile& figures = answer.figures;
  figures.number = MemberNumber(document, "uin");
  if (auto nickname = MemberText(document, "usernic")) figures.nickname = RemoveAll(*nickname, "\"");
  figures.blueDiamond = MemberNumber(document, "is_gamevip");
  figures.title = MemberText(document, "paylevelname");
  figures.charmLevel = MemberNumber(document, "charmlevel");
  figures.charm = MemberNumber(document, "charmtotal");
  figures.experienceLevel = MemberNumber(document, "expericelevel");
  figures.experience = MemberNumber(document, "experice");
  figures.gold = MemberNumber(document, "rosemoney");
  return answer;
}

void MergeProfile(PlayerProfile& known, const PlayerProfile& answered) {
  Take(known.number, answered.number);
  Take(known.nickname, answered.nickname);
  Take(known.blueDiamond, answered.blueDiamond);
  Take(known.title, answered.title);
  Take(known.charmLevel, answered.charmLevel);
  Take(known.charm, answered.charm);
  Take(known.experienceLevel, answered.experienceLevel);
  Take(known.experience, answered.experience);
  Take(known.gold, answered.gold);
  // Runs after all figures are merged, so it sees the new points. Points still unknown count as 0
  // here, so a percentage is set even then, whereas ApplyFigureChange skips unknown points.
  WorkOutLevel(known.experience.value_or(0), ExperienceThresholds(), known.nextExperience,
               known.experiencePercent);
  WorkOutLevel(known.charm.value_or(0), CharmThresholds(), known.nextCharm, known.charmPercent);
}

void ApplyFigureChange(PlayerProfile& known, const FigureChange& change) {
  // With 100 gold known, a change of -30 gives 70, while a goldNow of 500 gives 500 whatever the
  // change says.
  if (known.gold) known.gold = change.goldNow ? *change.goldNow : *known.gold + change.gold;
  if (known.experience && change.experience != 0) {
    known.experience = *known.experience + change.experience;
    // If the known level is 5 and the new points reach only 3 by the thresholds, 5 stays. An
    // unknown level counts as 0 and takes the computed one.
    known.experienceLevel = std::max(known.experienceLevel.value_or(0),
                                     LevelForPoints(*known.experience, ExperienceThresholds()));
  }
  if (known.charm && change.charm != 0) {
    known.charm = *known.charm + change.charm;
    known.charmLevel =
        std::max(known.charmLevel.value_or(0), LevelForPoints(*known.charm, CharmThresholds()));
  }
  // Done even when the points did not change, after the additions above so that the new totals are
  // used.
  if (known.experience)
    WorkOutLevel(*known.experience, ExperienceThresholds(), known.nextExperience,
                 known.experiencePercent);
  if (known.charm)
    WorkOutLevel(*known.charm, CharmThresholds(), known.nextCharm, known.charmPercent);
}

}  // namespace floravin
