#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "server/world/plant_growth.h"
#include "server/world/sqlite_db.h"

// Every player's garden: numbered plots that are sown, grow in real time on the world's
// clock, ripen, are harvested by their owner or stolen from by friends, wither when left,
// and are hoed to lie empty again. Growing plants now and then get pests, fall into shade or
// get weeds, which stay until someone sees to them.
//
// The stored plot holds only what happened to it (what was sown and when, whether the crop
// was taken, when a need was set or seen to); its stage, crop and needs at a moment follow
// from that and the clock, so moving the clock moves the garden. All functions here run
// inside a caller's World::Transaction (or World::Read for the const ones); times are Unix
// seconds.
namespace floravin::server {

// The plant type ("soilsate") of a withered or harvested plot and of an empty one.
inline constexpr std::int64_t kWitheredPlotType = 50;
inline constexpr std::int64_t kEmptyPlotType = 51;

// A new garden: this many plots, the last of them water plots.
inline constexpr int kStartingPlots = 12;
inline constexpr int kStartingWaterPlots = 2;
// A ripe crop that nobody harvests withers this long after it ripened.
inline constexpr std::int64_t kWitherSeconds = 12 * 3600;
// Tended gardens (those of the players the world itself plays) are harvested and sown again
// with the same plant this long after each ripening.
inline constexpr std::int64_t kKeeperHarvestSeconds = 4 * 3600;
// A need may appear at each whole hour after sowing while the plant grows.
inline constexpr std::int64_t kNeedSlotSeconds = 3600;

// The care needs, in the order of their care actions (1 pests, 2 shade, 3 weeds).
enum class Need { kPests = 0, kShade = 1, kWeeds = 2 };
inline constexpr std::size_t kNeedCount = 3;
inline constexpr std::array<Need, kNeedCount> kAllNeeds = {Need::kPests, Need::kShade,
                                                           Need::kWeeds};

// A plot as the world stores it.
struct Plot {
  int plotNo = 0;
  bool water = false;
  std::int64_t plant = 0;   // plant number; 0 when nothing is sown
  std::int64_t sownAt = 0;  // when it was sown; for an empty plot, since when it lies empty
  bool harvested = false;   // the owner took the crop: it shows withered until hoed
  // A need set on the plot at that moment (0: none), e.g. by a test or a demonstration.
  std::array<std::int64_t, kNeedCount> needAt{};
  // When each need was last seen to.
  std::array<std::int64_t, kNeedCount> caredAt{};
  friend bool operator==(const Plot&, const Plot&) = default;
};

enum class PlotPhase { kEmpty, kGrowing, kRipe, kWithered };

// A plot as one player sees it at one moment.
struct PlotView {
  int plotNo = 0;
  bool water = false;
  PlotPhase phase = PlotPhase::kEmpty;
  std::int64_t plotType = kEmptyPlotType;  // the plant, or kWitheredPlotType / kEmptyPlotType
  int stage = 0;                           // 1 to 5 while growing and ripe, else 0
  std::int64_t beginAt = 0;                // the stored sownAt
  std::int64_t ripeAt = 0;                 // when the sown plant ripens (0 when empty)
  std::array<bool, kNeedCount> needs{};    // only while growing
  std::int64_t crop = 0;                   // ripe only: the crop, what thieves took, what is left
  std::int64_t stolen = 0;
  std::int64_t left = 0;
  // Ripe only. 0 nothing taken yet; 1 some taken (and, for a thief, more to take); 2 the
  // thieves' share is all taken; 3 this viewer has already stolen here. The owner sees 0 or 1.
  int stealFlag = 0;
};

// How often needs appear: each need at each slot with chancePerMille / 1000, drawn from a
// fixed mix of seed, garden, plot, sowing, need and slot, so the same world always shows the
// same needs at the same moment.
struct NeedRules {
  std::int64_t seed = 0;
  std::int64_t chancePerMille = 0;
  friend bool operator==(const NeedRules&, const NeedRules&) = default;
};
NeedRules ReadNeedRules(const Database& db);
bool StoreNeedRules(Database& db, const NeedRules& rules);

// What thieves may take of a crop in all (half of it, rounded down) and each at most (a
// tenth, at least 1).
std::int64_t ThievesShare(std::int64_t crop);
std::int64_t ThiefPortion(std::int64_t crop);

// --- Reading and keeping gardens
// Gives a player without plots the starting garden (all empty since now).
bool EnsureGarden(Database& db, std::int64_t owner, std::int64_t now);
// Marks a garden as tended by the world (see kKeeperHarvestSeconds), or not.
bool SetGardenTended(Database& db, std::int64_t owner, bool tended);
bool IsGardenTended(const Database& db, std::int64_t owner);
// Brings a tended garden up to now: every crop whose harvest time has passed was harvested
// and sown again. Nothing happens to other gardens.
bool TendGarden(Database& db, std::int64_t owner, std::int64_t now);
// EnsureGarden and TendGarden: the garden as it stands now, ready to be read or worked.
bool PrepareGarden(Database& db, std::int64_t owner, std::int64_t now);

std::vector<Plot> LoadGarden(const Database& db, std::int64_t owner);
std::optional<Plot> LoadPlot(const Database& db, std::int64_t owner, int plotNo);
// Writes a plot (creating it when missing). A new crop (another sownAt) leaves the thefts of
// the old one behind.
bool StorePlot(Database& db, std::int64_t owner, const Plot& plot);
// Makes the garden exactly `plots` plots long, the last `waterPlots` of them water plots;
// added plots lie empty since now, plots past the end are removed.
bool SetGardenSize(Database& db, std::int64_t owner, int plots, int waterPlots, std::int64_t now);

// Thefts from the plot's current crop.
std::int64_t StolenFrom(const Database& db, std::int64_t owner, const Plot& plot);
bool HasStolenFrom(const Database& db, std::int64_t owner, const Plot& plot, std::int64_t thief);
bool RecordTheft(Database& db, std::int64_t owner, const Plot& plot, std::int64_t thief,
                 std::int64_t count);

// The plot at now as viewer sees it (the owner or a visitor). `stolen` is what thieves took
// of the current crop and `viewerStole` whether the viewer is one of them.
PlotView ViewPlot(const Plot& plot, std::int64_t owner, bool ownerViews, std::int64_t stolen,
                  bool viewerStole, const NeedRules& rules, std::int64_t now);
// Every plot of a garden as viewer sees it, by plot number.
std::vector<PlotView> ViewGarden(const Database& db, std::int64_t owner, std::int64_t viewer,
                                 std::int64_t now);

}  // namespace floravin::server
