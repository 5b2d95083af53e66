/*
 * Turns the seed shop's entries into earnings per crop and per hour, and writes those figures as
 * CSV. ComputeCropFigures makes one row per entry: the ripening time is read from text,
 * CycleMinutes stretches it to whole visits, and PerHour spreads the earnings over that stretched
 * time. The best-crop marks come in a second pass through BestCrop, because they need every row's
 * rates and availability. The functions keep no state between calls, so the result depends on the
 * shop and the conditions alone.
 */
#include "gamedata/crop_strategy.h"

#include <cstdio>

#include "text/text_ops.h"

namespace floravin {
namespace {

// The fourth comma-separated piece is the ripening time: "10,20,30,40" gives 40. A text with fewer
// pieces gives 0, which CycleMinutes then treats as a plant that ripens at once.
std::int64_t RipenMinutesOf(const std::string& stageMinutes) {
  const std::vector<std::string> parts = Split(stageMinutes, ",");
  return parts.size() < 4 ? 0 : TextToInt(parts[3]);
}

// Multiplies as double, so large amounts cannot overflow and fractions survive: 50 gold in 90
// minutes is 33.33 an hour. The zero check keeps infinities out of the comparisons in BestCrop.
double PerHour(std::int64_t amount, std::int64_t minutes) {
  return minutes <= 0 ? 0.0 : static_cast<double>(amount) * 60.0 / static_cast<double>(minutes);
}

std::string Fixed(double value, int decimals) {
  // Large enough for any rate: the biggest 64-bit amount earned in one minute is about 5.5e20 an
  // hour, 21 digits before the decimals.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Quotes inside a quoted field are doubled, so a"b becomes "a""b"; a text without comma, quote or
// line break passes through unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

bool IsWaterPlant(std::int64_t plantId) { return plantId >= 700 && plantId <= 709; }

std::int64_t CycleMinutes(std::int64_t growMinutes, std::int64_t visitMinutes,
                          std::int64_t* visits) {
  if (growMinutes < 0) growMinutes = 0;
  // Must come before the division below, which needs a positive interval.
  if (visitMinutes <= 0) {
    if (visits) *visits = 0;
    return growMinutes;
  }
  // A crop sown at a visit is seen ripe at the first visit at or after its ripening; one that
  // ripens at once is seen at the next visit.
  std::int64_t count = (growMinutes + visitMinutes - 1) / visitMinutes;
  // With visits every 30 minutes, 61 minutes of growth give (61 + 29) / 30 = 3 visits, a cycle of
  // 90. Only a growth time of 0 leaves the count at 0 here, and it is lifted to one visit.
  if (count < 1) count = 1;
  if (visits) *visits = count;
  return count * visitMinutes;
}

std::vector<CropFigures> ComputeCropFigures(const std::vector<ShopEntry>& shop,
                                            const CropConditions& conditions) {
  std::vector<CropFigures> table;
  table.reserve(shop.size());
  for (const ShopEntry& entry : shop) {
    CropFigures f;
    f.plantId = entry.plantId;
    f.name = entry.name;
    f.level = TextToInt(entry.level);
    f.seedPrice = entry.buyPrice;
    f.growMinutes = RipenMinutesOf(entry.stageMinutes);
    f.cycleMinutes = CycleMinutes(f.growMinutes, conditions.visitMinutes, &f.visits);
    // Negative when the seed costs more than the harvest brings; such a plant stays in the table.
    f.goldPerCrop = entry.yield * entry.sellPrice - entry.buyPrice;
    f.experiencePerCrop = entry.experience;
    // The rates use the cycle and not the growth time: 10 gold after 61 minutes, visited every 30,
    // is 10 × 60 / 90 = 6.67 an hour.
    f.goldPerHour = PerHour(f.goldPerCrop, f.cycleMinutes);
    f.experiencePerHour = PerHour(f.experiencePerCrop, f.cycleMinutes);
    // The first reason that applies is the one shown: a water plant is reported as such even when
    // level or gold is also short, and level comes before price. A plant that passes all three
    // tests keeps the default kAvailable.
    if (IsWaterPlant(f.plantId)) {
      f.availability = CropAvailability::kWaterOnly;
    } else if (conditions.level < f.level) {
      f.availability = CropAvailability::kLevelTooLow;
    } else if (conditions.gold < f.seedPrice) {
      f.availability = CropAvailability::kTooExpensive;
    }
    table.push_back(std::move(f));
  }
  // BestCrop returns a copy, so setting marks in the table does not disturb it. Rows are matched
  // by plantId, so entries sharing the winner's number are all marked; with no available plant the
  // marks stay false.
  if (auto best = BestCrop(table, CropGoal::kGold)) {
    for (auto& f : table) f.bestForGold = f.plantId == best->plantId;
  }
  if (auto best = BestCrop(table, CropGoal::kExperience)) {
    for (auto& f : table) f.bestForExperience = f.plantId == best->plantId;
  }
  return table;
}

std::optional<CropFigures> BestCrop(const std::vector<CropFigures>& figures, CropGoal goal) {
  const CropFigures* best = nullptr;
  for (const CropFigures& f : figures) {
    if (f.availability != CropAvailability::kAvailable) continue;
    const double value = goal == CropGoal::kGold ? f.goldPerHour : f.experiencePerHour;
    const double bestValue =
        best == nullptr ? 0 : (goal == CropGoal::kGold ? best->goldPerHour : best->experiencePerHour);
    // The first available plant is taken whatever its rate, so the best can be a loss when all of
    // them lose. The strict comparison leaves a tie with the earlier row.
    if (best == nullptr || value > bestValue) best = &f;
  }
  if (best == nullptr) return std::nullopt;
  return *best;
}

std::string PerHourText(double perHour) { return Fixed(perHour, 1); }

std::string_view AvailabilityText(CropAvailability availability) {
  switch (availability) {
    case CropAvailability::kAvailable:
      return "可种";
    case CropAvailability::kLevelTooLow:
      return "等级不足";
    case CropAvailability::kTooExpensive:
      return "金币不足";
    case CropAvailability::kWaterOnly:
      return "只种水地";
  }
  // Reached only by a value outside the enumeration.
  return {};
}

std::string CropFiguresCsv(const std::vector<CropFigures>& figures) {
  std::string csv =
      "编号,植物名称,等级,买价,成熟分钟,周期分钟,每季金币,每季经验,金币每小时,经验每小时,状态,推荐\r\n";
  for (const CropFigures& f : figures) {
    std::string mark;
    if (f.bestForGold) mark = "金币最佳";
    if (f.bestForExperience) mark += mark.empty() ? "经验最佳" : " 经验最佳";
    // The order must match the header line above; a new column needs an entry in both.
    const std::string fields[] = {std::to_string(f.plantId),
                                  f.name,
                                  std::to_string(f.level),
                                  std::to_string(f.seedPrice),
                                  std::to_string(f.growMinutes),
                                  std::to_string(f.cycleMinutes),
                                  std::to_string(f.goldPerCrop),
                                  std::to_string(f.experiencePerCrop),
                                  Fixed(f.goldPerHour, 2),
                                  Fixed(f.experiencePerHour, 2),
                                  std::string(AvailabilityText(f.availability)),
                                  mark};
    bool first = true;
    for (const std::string& field : fields) {
      if (!first) csv += ',';
      first = false;
      csv += CsvField(field);
    }
    csv += "\r\n";
  }
  return csv;
}

}  // namespace floravin
