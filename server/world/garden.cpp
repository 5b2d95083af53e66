/*
 * Keeps gardens as plot rows holding times, and works out from those and now how a plot looks, so
 * nothing has to run while a plant grows. A caller runs PrepareGarden first, which creates missing
 * plots and moves tended ones on; ViewGarden then loads the plots, looks up their thefts and lets
 * ViewPlot decide phase, needs and steal flag. The sowing time ties this together: thefts are
 * filed under it, and StorePlot drops those of another sowing. Functions that write several rows
 * can fail midway, so the caller's transaction must undo the rest.
 */
#include "server/world/garden.h"

#include <algorithm>
#include <cstdint>

namespace floravin::server {
namespace {

// ReadPlot reads by position, so a change of order here must be made there too: the three needs
// start at column 5, their care times at column 8.
constexpr std::string_view kPlotColumns =
    "plot_no, is_water, plant_id, sown_at, harvested, pests_at, shade_at, weeds_at, "
    "pests_cared_at, shade_cared_at, weeds_cared_at";

Plot ReadPlot(const Statement& row) {
  Plot plot;
  plot.plotNo = static_cast<int>(row.Int(0));
  plot.water = row.Int(1) != 0;
  plot.plant = row.Int(2);
  plot.sownAt = row.Int(3);
  plot.harvested = row.Int(4) != 0;
  for (std::size_t i = 0; i < kNeedCount; ++i) {
    plot.needAt[i] = row.Int(5 + static_cast<int>(i));
    plot.caredAt[i] = row.Int(8 + static_cast<int>(i));
  }
  return plot;
}

// splitmix64's finaliser: spreads every bit of x over the result.
std::uint64_t Mix(std::uint64_t x) {
  // Without this addition zero would map to zero, since shifts, xors and products all keep it.
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

bool NeedAppearsAt(const NeedRules& rules, std::int64_t owner, const Plot& plot, std::size_t need,
                   std::int64_t slot) {
  // The draw depends only on its inputs, so needs are not stored and every look at the plot gives
  // the same result. Changing the seed redraws the needs of plants already growing.
  std::uint64_t h = Mix(static_cast<std::uint64_t>(rules.seed));
  for (std::uint64_t part :
       {static_cast<std::uint64_t>(owner), static_cast<std::uint64_t>(plot.plotNo),
        static_cast<std::uint64_t>(plot.sownAt), static_cast<std::uint64_t>(need),
        static_cast<std::uint64_t>(slot)}) {
    // Mixing after each part makes the order count, so plot 1 with need 2 does not share its draws
    // with plot 2 and need 1.
    h = Mix(h ^ part);
  }
  // The remainder runs from 0 to 999: a chance of 0 never hits, 250 hits for 250 of the 1000
  // remainders, and 1000 always hits.
  return static_cast<std::int64_t>(h % 1000) < rules.chancePerMille;
}

// A need is there when it appeared (set on the plot, or drawn at a slot) after it was last
// seen to. Needs appear only while the plant grows.
bool HasNeed(const Plot& plot, std::size_t need, std::int64_t owner, std::int64_t ripeAt,
             const NeedRules& rules, std::int64_t now) {
  const std::int64_t cared = plot.caredAt[need];
  std::int64_t appeared = 0;
  const std::int64_t set = plot.needAt[need];
  // A mark from before this sowing is ignored, and one in the future does not count until its time
  // comes.
  if (set > 0 && set >= plot.sownAt && set <= now) appeared = set;
  if (rules.chancePerMille > 0) {
    // Stops one second short of ripeness, so that no slot is drawn for a ripe plant.
    const std::int64_t last = std::min(now, ripeAt - 1);
    // Goes from the newest slot back, since only the latest appearance matters. Slot 0, the moment
    // of sowing, is never drawn, and a now before the sowing gives no slots at all.
    for (std::int64_t slot = (last - plot.sownAt) / kNeedSlotSeconds; slot >= 1; --slot) {
      const std::int64_t at = plot.sownAt + slot * kNeedSlotSeconds;
      // Older slots cannot change the result once care or a known appearance is at least as
      // recent, so the walk ends early.
      if (at <= cared || at <= appeared) break;
      if (NeedAppearsAt(rules, owner, plot, need, slot)) {
        appeared = at;
        break;
      }
    }
  }
  // Care in the same second as the appearance settles the need.
  return appeared > cared;
}

}  // namespace

// Without a stored row the defaults of NeedRules apply. The table is used as a single row with id
// 1, which StoreNeedRules inserts or overwrites.
NeedRules ReadNeedRules(const Database& db) {
  NeedRules rules;
  Statement query = db.Prepare("SELECT need_seed, need_chance FROM garden_rules WHERE id = 1");
  if (query.Step()) {
    rules.seed = query.Int(0);
    rules.chancePerMille = query.Int(1);
  }
  return rules;
}

bool StoreNeedRules(Database& db, const NeedRules& rules) {
  return db
      .Prepare(
          "INSERT INTO garden_rules (id, need_seed, need_chance) VALUES (1, ?1, ?2) "
          "ON CONFLICT (id) DO UPDATE SET need_seed = excluded.need_seed, "
          "need_chance = excluded.need_chance")
      .BindAll(rules.seed, rules.chancePerMille)
      .Run();
}

// Rounds down: of a crop of 17, thieves may take 8 together. ViewPlot reports the plot as used up
// once this much is gone.
std::int64_t ThievesShare(std::int64_t crop) { return crop / 2; }

// A tenth rounded down, but at least 1, so small crops still yield something: 25 gives 2, and 9
// gives 1.
std::int64_t ThiefPortion(std::int64_t crop) { return std::max<std::int64_t>(1, crop / 10); }

bool EnsureGarden(Database& db, std::int64_t owner, std::int64_t now) {
  Statement count = db.Prepare("SELECT count(*) FROM plots WHERE uin = ?1");
  count.Bind(1, owner);
  // count(*) yields a row even for an empty table, so no row means that the query failed.
  if (!count.Step()) return false;
  // Any existing plot counts as a garden, so its size is left alone.
  if (count.Int(0) > 0) return true;
  return SetGardenSize(db, owner, kStartingPlots, kStartingWaterPlots, now);
}

bool SetGardenTended(Database& db, std::int64_t owner, bool tended) {
  return db
      .Prepare(tended ? "INSERT OR IGNORE INTO tended_gardens (uin) VALUES (?1)"
                      : "DELETE FROM tended_gardens WHERE uin = ?1")
      .BindAll(owner)
      .Run();
}

bool IsGardenTended(const Database& db, std::int64_t owner) {
  Statement query = db.Prepare("SELECT 1 FROM tended_gardens WHERE uin = ?1");
  query.Bind(1, owner);
  return query.Step();
}

// Catches up on all the rounds missed since the last call by moving the sowing time on. No goods
// are credited here. Empty and harvested plots stay as they are.
bool TendGarden(Database& db, std::int64_t owner, std::int64_t now) {
  if (!IsGardenTended(db, owner)) return true;
  for (Plot plot : LoadGarden(db, owner)) {
    if (plot.plant == 0 || plot.harvested) continue;
    const std::int64_t cycle = GrowthOf(plot.plant).RipeSeconds() + kKeeperHarvestSeconds;
    const std::int64_t harvestAt = plot.sownAt + cycle;
    if (now < harvestAt) continue;
    // Jumps over whole cycles, so the new sowing time is at most now and less than one cycle back.
    // With a cycle of 100, sown at 0 and now 250, harvestAt is 100 and the sowing moves by (150 /
    // 100 + 1) * 100 to 200.
    plot.sownAt += ((now - harvestAt) / cycle + 1) * cycle;
    // Marks set for the finished round must not show up on the new plant.
    plot.needAt = {};
    if (!StorePlot(db, owner, plot)) return false;
  }
  return true;
}

bool PrepareGarden(Database& db, std::int64_t owner, std::int64_t now) {
  return EnsureGarden(db, owner, now) && TendGarden(db, owner, now);
}

std::vector<Plot> LoadGarden(const Database& db, std::int64_t owner) {
  std::vector<Plot> plots;
  Statement query = db.Prepare("SELECT " + std::string(kPlotColumns) +
                               " FROM plots WHERE uin = ?1 ORDER BY plot_no");
  query.Bind(1, owner);
  while (query.Step()) plots.push_back(ReadPlot(query));
  return plots;
}

std::optional<Plot> LoadPlot(const Database& db, std::int64_t owner, int plotNo) {
  Statement query = db.Prepare("SELECT " + std::string(kPlotColumns) +
                               " FROM plots WHERE uin = ?1 AND plot_no = ?2");
  query.BindAll(owner, std::int64_t{plotNo});
  if (!query.Step()) return std::nullopt;
  return ReadPlot(query);
}

bool StorePlot(Database& db, std::int64_t owner, const Plot& p) {
  const bool stored =
      db.Prepare(
            "INSERT INTO plots (uin, plot_no, is_water, plant_id, sown_at, harvested, pests_at, "
            "shade_at, weeds_at, pests_cared_at, shade_cared_at, weeds_cared_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) "
            "ON CONFLICT (uin, plot_no) DO UPDATE SET is_water = excluded.is_water, "
            "plant_id = excluded.plant_id, sown_at = excluded.sown_at, "
            "harvested = excluded.harvested, pests_at = excluded.pests_at, "
            "shade_at = excluded.shade_at, weeds_at = excluded.weeds_at, "
            "pests_cared_at = excluded.pests_cared_at, shade_cared_at = excluded.shade_cared_at, "
            "weeds_cared_at = excluded.weeds_cared_at")
          .BindAll(owner, std::int64_t{p.plotNo}, std::int64_t{p.water}, p.plant, p.sownAt,
                   std::int64_t{p.harvested}, p.needAt[0], p.needAt[1], p.needAt[2], p.caredAt[0],
                   p.caredAt[1], p.caredAt[2])
          .Run();
  // A changed sowing time means a new crop, so thefts from the old one go. Storing the same plot
  // with its time unchanged, after care for instance, keeps them.
  return stored &&
         db.Prepare("DELETE FROM plot_thefts WHERE owner = ?1 AND plot_no = ?2 AND sown_at <> ?3")
             .BindAll(owner, std::int64_t{p.plotNo}, p.sownAt)
             .Run();
}

bool SetGardenSize(Database& db, std::int64_t owner, int plots, int waterPlots, std::int64_t now) {
  if (plots < 0 || waterPlots < 0 || waterPlots > plots) return false;
  // Plots above the new size are deleted together with their plants and thefts; growing the garden
  // again later starts those plots anew.
  const bool trimmed = db.Prepare("DELETE FROM plot_thefts WHERE owner = ?1 AND plot_no > ?2")
                           .BindAll(owner, std::int64_t{plots})
                           .Run() &&
                       db.Prepare("DELETE FROM plots WHERE uin = ?1 AND plot_no > ?2")
                           .BindAll(owner, std::int64_t{plots})
                           .Run();
  if (!trimmed) return false;
  for (int no = 1; no <= plots; ++no) {
    // Existing plots keep what grows on them; only missing ones start fresh at now.
    Plot plot = LoadPlot(db, owner, no).value_or(Plot{.plotNo = no, .sownAt = now});
    // Water plots are the last ones: with 6 plots and 2 of water, numbers 5 and 6. Resizing can
    // therefore turn an existing plot from water to land or back.
    plot.water = no > plots - waterPlots;
    if (!StorePlot(db, owner, plot)) return false;
  }
  return true;
}

std::int64_t StolenFrom(const Database& db, std::int64_t owner, const Plot& plot) {
  // The sum over no rows is NULL, which coalesce turns into 0.
  Statement query = db.Prepare(
      "SELECT coalesce(sum(count), 0) FROM plot_thefts "
      "WHERE owner = ?1 AND plot_no = ?2 AND sown_at = ?3");
  query.BindAll(owner, std::int64_t{plot.plotNo}, plot.sownAt);
  return query.Step() ? query.Int(0) : 0;
}

bool HasStolenFrom(const Database& db, std::int64_t owner, const Plot& plot, std::int64_t thief) {
  Statement query = db.Prepare(
      "SELECT 1 FROM plot_thefts WHERE owner = ?1 AND plot_no = ?2 AND sown_at = ?3 "
      "AND thief = ?4");
  query.BindAll(owner, std::int64_t{plot.plotNo}, plot.sownAt, thief);
  return query.Step();
}

// A repeated theft by the same player from the same crop adds to the row. The limits are not
// checked here: the caller must apply HasStolenFrom, ThievesShare and ThiefPortion beforehand.
bool RecordTheft(Database& db, std::int64_t owner, const Plot& plot, std::int64_t thief,
                 std::int64_t count) {
  return db
      .Prepare(
          "INSERT INTO plot_thefts (owner, plot_no, sown_at, thief, count) "
          "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (owner, plot_no, sown_at, thief) "
          "DO UPDATE SET count = count + excluded.count")
      .BindAll(owner, std::int64_t{plot.plotNo}, plot.sownAt, thief, count)
      .Run();
}

// Reads and writes no database, so the caller supplies stolen and viewerStole for this very
// sowing. The early returns leave later fields at their defaults.
PlotView ViewPlot(const Plot& plot, std::int64_t owner, bool ownerViews, std::int64_t stolen,
                  bool viewerStole, const NeedRules& rules, std::int64_t now) {
  PlotView view;
  view.plotNo = plot.plotNo;
  view.water = plot.water;
  view.beginAt = plot.sownAt;
  if (plot.plant == 0) return view;

  const PlantGrowth growth = GrowthOf(plot.plant);
  view.ripeAt = plot.sownAt + growth.RipeSeconds();
  // Harvested plots look withered whatever their age. Otherwise a plant is ripe from ripeAt up to,
  // but not including, ripeAt + kWitherSeconds.
  if (plot.harvested || now >= view.ripeAt + kWitherSeconds) {
    view.phase = PlotPhase::kWithered;
    view.plotType = kWitheredPlotType;
    return view;
  }
  view.plotType = plot.plant;
  view.stage = growth.StageAfter(now - plot.sownAt);
  if (now < view.ripeAt) {
    view.phase = PlotPhase::kGrowing;
    // Keeps a growing plant below the ripe stage, so that stage and phase cannot contradict each
    // other.
    view.stage = std::min(view.stage, kRipeStage - 1);
    for (std::size_t need = 0; need < kNeedCount; ++need) {
      view.needs[need] = HasNeed(plot, need, owner, view.ripeAt, rules, now);
    }
    return view;
  }
  view.phase = PlotPhase::kRipe;
  view.stage = kRipeStage;
  view.crop = growth.crop;
  // Capped so that left cannot go below zero: with a crop of 20 and 25 recorded, 20 count as
  // stolen and 0 are left.
  view.stolen = std::min(stolen, view.crop);
  view.left = view.crop - view.stolen;
  // The viewer's own theft outranks the used-up share. With a crop of 20, a visitor who took
  // nothing sees 1 at 9 stolen and 2 at 10; the owner sees only 0 or 1.
  if (!ownerViews && viewerStole) {
    view.stealFlag = 3;
  } else if (!ownerViews && view.stolen >= ThievesShare(view.crop)) {
    view.stealFlag = 2;
  } else {
    view.stealFlag = view.stolen > 0 ? 1 : 0;
  }
  return view;
}

// Changes nothing, so a garden not yet created gives an empty list and a tended one is shown as
// last stored; PrepareGarden has to come first.
std::vector<PlotView> ViewGarden(const Database& db, std::int64_t owner, std::int64_t viewer,
                                 std::int64_t now) {
  const NeedRules rules = ReadNeedRules(db);
  std::vector<PlotView> views;
  for (const Plot& plot : LoadGarden(db, owner)) {
    const bool ownerViews = viewer == owner;
    const std::int64_t stolen = StolenFrom(db, owner, plot);
    const bool viewerStole = !ownerViews && HasStolenFrom(db, owner, plot, viewer);
    views.push_back(ViewPlot(plot, owner, ownerViews, stolen, viewerStole, rules, now));
  }
  return views;
}

}  // namespace floravin::server
