/*
 * Turns the server's garden answer into plot records. ReadGardenAnswer takes the plot count and
 * the server time, then passes each plot object's text to ReadPlot, which finds members by name
 * and settles plant, stage and status in that order. The ripening moment comes from the plant
 * table and the sowing time, the remaining time from the server time as well. A time that cannot
 * be read leaves a plot without these figures but does not fail the garden.
 */
#include "garden/garden_answer.h"

#include <algorithm>
#include <utility>

#include "gamedata/plant_catalogue.h"
#include "garden/game_date_time.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr std::int64_t kMaxMinutes = 1'000'000'000;  // far past any plant's growth

// A whole number written as digits with an optional sign and nothing else.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    if (text.size() == 1) return std::nullopt;
    const bool negative = text.front() == '-';
    const auto value = WholeNumber(text.substr(1));
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
  }
  // Eighteen digits stay below the 64-bit limit of about 9.2e18, so the loop cannot overflow.
  // Leading zeros count toward the length.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

PlotStage StageOf(std::string_view code) {
  static constexpr std::pair<std::string_view, PlotStage> kStages[] = {
      {"0", PlotStage::kWithered}, {"1", PlotStage::kSeed}, {"2", PlotStage::kSprout},
      {"3", PlotStage::kLeaf},     {"4", PlotStage::kBud},  {"5", PlotStage::kRipe}};
  for (const auto& [text, stage] : kStages) {
    if (code == text) return stage;
  }
  return PlotStage::kUnknown;
}

// Seconds from now to the ripening moment of a plant of type, sown at begin.
struct Ripening {
  std::int64_t ripeAt;
  std::int64_t secondsLeft;
};
std::optional<Ripening> RipeningOf(std::int64_t type, std::optional<std::int64_t> begin,
                                   std::optional<std::int64_t> now) {
  if (!begin || !now) return std::nullopt;
  // A plant the table lacks ripens after as many minutes as its number.
  const std::int64_t minutes =
      TextToInt(PlantRipenMinutes(std::to_string(type)));
  // The bound keeps minutes * 60 within 6e10, far from overflowing the sum below.
  if (minutes > kMaxMinutes || minutes < -kMaxMinutes) return std::nullopt;
  // Sown at 08:00:00 with 90 minutes to grow, a plant ripens 5400 seconds later, at 09:30:00; at
  // 09:00:00 it has 1800 left. Once that moment has passed, secondsLeft is negative.
  const std::int64_t ripeAt = *begin + minutes * 60;
  return Ripening{ripeAt, ripeAt - *now};
}

}  // namespace

std::string PlotMember(std::string_view plotText, std::string_view member) {
  const auto at = plotText.find(member);
  if (at == std::string_view::npos) return {};
  const std::size_t start = at + member.size() + (member == "soiltype" ? 7 : 2);
  // A text that breaks off right after the name would put start past the end, where substr throws.
  if (start > plotText.size()) return {};
  auto end = plotText.find(',', at);
  if (end == std::string_view::npos) end = plotText.find('}', start);
  if (end == std::string_view::npos) end = plotText.size();
  // The comma is searched from the name onward and so may lie before start; the subtraction below
  // would then wrap round to a huge length.
  if (end <= start) return {};
  const std::string_view value = plotText.substr(start, end - start);
  return member == "soilsate" ? std::string(value) : RemoveAll(value, "\"");
}

PlotState ReadPlot(std::int64_t plotNo, std::string_view plotText,
                   std::optional<std::int64_t> serverTime) {
  // This also takes the blank out of rosebegintime, which is why ParseGameDateTime has a branch
  // for a day and hour run together.
  const std::string text = RemoveAll(plotText, " ");
  const auto member = [&text](std::string_view name) { return PlotMember(text, name); };

  PlotState plot;
  plot.plotNo = plotNo;
  // The type is a plain number; one the answer put in quotes is still that number.
  const std::string type = member("soilsate");
  plot.plantType = WholeNumber(RemoveAll(type, "\""));
  // A type that is no number is shown as the raw member text, quotes included.
  plot.plantName = plot.plantType ? PlantName(std::to_string(*plot.plantType)) : type;
  plot.stageCode = member("rosestate");
  plot.stage = StageOf(plot.stageCode);
  plot.water = member("soiltype") != "0";
  plot.sownAt = member("rosebegintime");
  // Has to come before the ripe test: an empty plot gets an empty stage whatever rosestate says,
  // and so never enters the ripe branch.
  if (plot.IsEmptyPlot()) plot.stage = plot.water ? PlotStage::kEmptyWater : PlotStage::kEmptyLand;

  if (plot.stage == PlotStage::kRipe) {
    plot.status = member("stealflag") == "3" || member("stealflag") == "2" ? PlotStatus::kStolenOut
                                                                          : PlotStatus::kRipe;
    plot.crop = TextToInt(member("gaincount"));
    plot.stolen = TextToInt(member("stealcount"));
    plot.left = TextToInt(member("leftcount"));
    // Ripe plots leave here, so their pests, shade, weeds and remaining time are not filled in.
    return plot;
  }
  plot.pests = member("isnofood") == "1";
  plot.shade = member("isnoshine") == "1";
  plot.weeds = member("isclutter") == "1";
  if (plot.IsEmptyPlot()) {
    plot.status = PlotStatus::kNotSown;
    // Crop counts and times stay unset for an empty plot.
    return plot;
  }
  plot.status = PlotStatus::kGrowing;
  if (plot.plantType) {
    if (const auto ripening =
            RipeningOf(*plot.plantType, ParseGameDateTime(plot.sownAt), serverTime)) {
      plot.ripeAt = ripening->ripeAt;
      plot.secondsLeft = ripening->secondsLeft;
    }
  }
  return plot;
}

std::optional<std::vector<PlotState>> ReadGardenAnswer(const ResponseDocument& answer) {
  const auto count = WholeNumber(ResponseField(answer, "soilcount"));
  if (!count) return std::nullopt;
  const auto serverTime = ParseGameDateTime(RemoveAll(ResponseField(answer, "servertime"), "\""));
  // The cap keeps a wrong soilcount from driving a long loop: 1000000 in an answer of 8 members
  // gives 8 turns. It is an upper bound only, since soilcount itself is one of the members.
  const auto plots =
      std::min<std::int64_t>(*count, static_cast<std::int64_t>(answer.Members().size()));
  std::vector<PlotState> garden;
  for (std::int64_t i = 1; i <= plots; ++i) {
    garden.push_back(ReadPlot(i, ResponseField(answer, "soil" + std::to_string(i)), serverTime));
  }
  return garden;
}

}  // namespace floravin
