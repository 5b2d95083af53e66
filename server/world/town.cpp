/*
 * Fills the world with a fixed cast of made-up neighbours and makes them a player's friends.
 * EnsureTown founds them once, in one transaction: account, townsfolk row, friend group and
 * planted garden for each. WelcomeToTown makes sure of the town first, then befriends the player
 * with its people and records that in town_welcomes, so it happens once per player. Plots are
 * described by a Look, which PlotLooking turns into a sowing time in the past. SetUpShowcase uses
 * the same plot builder and thieves for one player's garden and ends with the welcome.
 */
#include "server/world/town.h"

#include <algorithm>
#include <string>
#include <vector>

#include "server/world/friends.h"
#include "server/world/garden.h"
#include "server/world/plant_growth.h"
#include "server/world/player_goods.h"
#include "server/world/random_token.h"

namespace floravin::server {
namespace {

// One row of the town's table. The row's index matters too: it is stored as the position and
// shifts the plants and looks of the garden, so reordering rows changes newly founded towns.
// waterPlots is part of plots, not added to it.
struct Townsperson {
  std::int64_t uin;
  std::string_view nickname;
  int group;  // index into kTownGroups
  std::int64_t gold;
  std::int64_t vip;
  std::int64_t experience;
  std::int64_t charm;
  int plots;
  int waterPlots;
};

// The people with no gold never opened their garden: a few empty plots.
constexpr Townsperson kTownsfolk[] = {
    {3000000001, "小雪", 0, 8800, 3, 2600, 120, 12, 2},
    {2147483648, "阿 花", 0, 15200, 0, 5600, 300, 12, 2},
    {88886666, "老王", 0, 0, 0, 0, 0, 6, 0},
    {123456789, "小李子", 0, 3400, 0, 900, 35, 10, 1},
    {987654321, "玫瑰 公主", 0, 26000, 6, 12000, 880, 12, 2},
    {55667788, "向日葵", 0, 1200, 0, 310, 12, 8, 1},
    {3141592653, "圆周率", 0, 7777, 1, 3300, 260, 12, 2},
    {66668888, "花花世界", 0, 450, 0, 120, 4, 8, 0},
    {4000000000, "大 熊", 0, 99999, 7, 50000, 1600, 12, 2},
    {20100101, "元旦", 0, 2100, 0, 820, 60, 10, 1},
    {2500000000, "班长", 1, 6600, 2, 2400, 210, 12, 2},
    {77778888, "同桌", 1, 0, 0, 0, 0, 6, 0},
    {13572468, "学习委员", 1, 3900, 0, 1600, 90, 10, 1},
    {24681357, "体育 委员", 1, 820, 0, 300, 11, 8, 0},
    {3333333333, "三三", 1, 11000, 4, 7100, 520, 12, 2},
    {12121212, "小 明", 1, 5200, 0, 2300, 150, 12, 1},
    {34343434, "小红", 1, 1800, 1, 800, 51, 10, 1},
    {56565656, "阿强", 1, 300, 0, 100, 3, 8, 0},
    {78787878, "莉莉", 1, 9400, 0, 4300, 330, 12, 2},
    {2222222222, "二 二", 1, 4100, 0, 1500, 100, 10, 1},
    {90909090, "花匠老李", 2, 23000, 5, 15800, 1001, 12, 2},
    {3456789012, "蝴蝶兰", 2, 8000, 0, 4200, 400, 12, 2},
    {11223344, "茉莉", 2, 0, 0, 0, 0, 6, 0},
    {44332211, "牡丹 仙子", 2, 14500, 3, 8800, 651, 12, 2},
    {2718281828, "自然常数", 2, 2700, 0, 1200, 70, 10, 1},
    {60606060, "薰衣草", 2, 6100, 0, 2900, 231, 12, 2},
    {70707070, "风信子", 2, 1600, 2, 700, 41, 10, 1},
    {80808080, "郁 金 香", 2, 3300, 0, 1500, 121, 10, 1},
    {1234567890, "一二三", 2, 5000, 0, 2000, 171, 12, 2},
    {4123456789, "四季", 2, 42000, 1, 26000, 2101, 12, 2},
};

// What the town's land and water plots grow.
constexpr std::int64_t kLandPlants[] = {216, 217, 233, 218, 219, 220, 21, 22, 23, 24, 237, 221};
constexpr std::int64_t kWaterPlants[] = {708, 709, 700, 702, 706};

// How a plot looks when the town is founded.
enum class Look {
  kRipe,      // ripe for a while
  kRipeSoon,  // ripens within the first minutes
  kSeed,      // growing, in stage 1 to 4
  kSprout,
  kLeaves,
  kBud,
  kRipeStolen,    // ripe, some of it stolen
  kGrowingNeeds,  // growing, with two needs
  kRipeLater,     // ripens in a quarter of an hour
  kStolenOut,     // ripe, the thieves' share all taken
  kHarvested,     // harvested by its owner: withered until hoed
  kEmpty,
};
// The order in which looks run through a garden. Each person starts one look further on, so a
// garden of 12 plots shows each look once and a smaller one a run of neighbouring looks.
constexpr Look kLooks[] = {Look::kRipe,       Look::kRipeSoon,     Look::kSeed,
                           Look::kSprout,     Look::kLeaves,       Look::kBud,
                           Look::kRipeStolen, Look::kGrowingNeeds, Look::kRipeLater,
                           Look::kStolenOut,  Look::kHarvested,    Look::kEmpty};

constexpr std::int64_t kMinute = 60;

// Seconds after sowing that put a plant in the middle of a stage from 1 to 4 (the next
// stage when the plant skips that one).
std::int64_t IntoStage(const PlantGrowth& growth, int stage) {
  std::int64_t start = 0;
  for (int s = 1; s <= 4; ++s) {
    const std::int64_t end = growth.stageStarts[s - 1];
    // stageStarts[s - 1] serves as the end of stage s. With ends at 100 and 300, stage 2 gives
    // (100 + 300) / 2 = 200. A skipped stage ends where it starts, so the loop goes on to the next
    // one with a length; when none is left the result is 0, a plant just sown.
    if (s >= stage && end > start) return (start + end) / 2;
    start = end;
  }
  return 0;
}

// A plot of plant sown so that at now it looks as asked.
Plot PlotLooking(int plotNo, bool water, std::int64_t plant, Look look, std::int64_t now,
                 int variant) {
  const PlantGrowth growth = GrowthOf(plant);
  const std::int64_t ripe = growth.RipeSeconds();
  Plot plot{.plotNo = plotNo, .water = water, .plant = plant};
  std::int64_t age = 0;
  switch (look) {
    case Look::kRipe:
    case Look::kRipeStolen:
    case Look::kStolenOut:
      // The variant spreads the ripening times: variant 0 has been ripe for 10 minutes, variant 2
      // for 30.
      age = ripe + (10 + 10 * variant) * kMinute;
      break;
    case Look::kRipeSoon:
      // One to five minutes remain: variant 2 gives 1 + 2 % 5 = 3. The floor of 0 keeps a plant
      // that ripens faster than that from being sown in the future.
      age = std::max<std::int64_t>(0, ripe - (1 + variant % 5) * kMinute);
      break;
    case Look::kRipeLater:
      age = std::max<std::int64_t>(0, ripe - 15 * kMinute);
      break;
    case Look::kSeed:
      age = IntoStage(growth, 1);
      break;
    case Look::kSprout:
    case Look::kGrowingNeeds:
      age = IntoStage(growth, 2);
      break;
    case Look::kLeaves:
      age = IntoStage(growth, 3);
      break;
    case Look::kBud:
      age = IntoStage(growth, 4);
      break;
    case Look::kHarvested:
      age = ripe + 90 * kMinute;
      plot.harvested = true;
      break;
    case Look::kEmpty:
      plot.plant = 0;
      age = 0;
      break;
  }
  // The look is stored only as a sowing time, so the plot goes on growing from here as the clock
  // advances.
  plot.sownAt = now - age;
  const bool growing = plot.plant != 0 && !plot.harvested && age < ripe;
  // Plants still growing get a need on even variants, in the slot variant % 3. kGrowingNeeds
  // always gets two, in neighbouring slots that wrap round: variant 1 fills slots 1 and 2, variant
  // 2 fills slots 2 and 0.
  if (growing && (look == Look::kGrowingNeeds || variant % 2 == 0)) {
    plot.needAt[static_cast<std::size_t>(variant % 3)] = now;
    if (look == Look::kGrowingNeeds) plot.needAt[static_cast<std::size_t>((variant + 1) % 3)] = now;
  }
  return plot;
}

// Thieves take from a ripe plot: one portion, or (stolenOut) until the thieves' share is gone.
bool Rob(Database& db, std::int64_t owner, const Plot& plot, bool stolenOut) {
  const std::int64_t crop = GrowthOf(plot.plant).crop;
  std::int64_t left = ThievesShare(crop);
  // Thieves come in table order, skipping the owner, and the last takes what is left. If the share
  // were 20 and a portion 8, three thieves would take 8, 8 and 4. Without stolenOut the loop ends
  // after the first thief.
  for (const Townsperson& thief : kTownsfolk) {
    if (left <= 0) break;
    if (thief.uin == owner) continue;
    const std::int64_t portion = std::min(ThiefPortion(crop), left);
    if (!RecordTheft(db, owner, plot, thief.uin, portion)) return false;
    left -= portion;
    if (!stolenOut) break;
  }
  return true;
}

bool PlantTownGarden(Database& db, const Townsperson& person, int index, std::int64_t now) {
  if (!SetGardenSize(db, person.uin, person.plots, person.waterPlots, now)) return false;
  if (!SetGardenTended(db, person.uin, true)) return false;
  // The size is set before this return, so a garden without gold still has its plots, all left
  // unsown.
  if (person.gold == 0) return true;
  for (int no = 1; no <= person.plots; ++no) {
    // Water plots are the last ones: with 12 plots and 2 of water, plots 11 and 12.
    const bool water = no > person.plots - person.waterPlots;
    const int variant = index + no;
    // Fixed arithmetic instead of chance makes the same garden for the same row. Person 0 has
    // plant 218 on plot 1 (3 % 12 = 3) and plant 21 on plot 2 (6 % 12 = 6); on water plot 11 the
    // variant is 11, and 11 % 5 = 1 gives plant 709.
    const std::int64_t plant = water ? kWaterPlants[variant % std::size(kWaterPlants)]
                                     : kLandPlants[(index * 7 + no * 3) % std::size(kLandPlants)];
    const Look look = kLooks[(no - 1 + index) % std::size(kLooks)];
    const Plot plot = PlotLooking(no, water, plant, look, now, variant);
    if (!StorePlot(db, person.uin, plot)) return false;
    if (look == Look::kRipeStolen || look == Look::kStolenOut) {
      if (!Rob(db, person.uin, plot, look == Look::kStolenOut)) return false;
    }
  }
  return true;
}

bool FoundTownsperson(World& world, Database& db, const Townsperson& person, int index,
                      std::int64_t now) {
  // The player's account is left as it is and the founding goes on. No townsfolk row is written
  // for that number, so TownPeople does not list it and WelcomeToTown does not befriend it.
  if (world.FindAccount(person.uin)) return true;  // a player has that number
  // Nobody signs in as the town's people: their passwords are made up and forgotten.
  const std::string password = RandomText(24, "abcdefghijklmnopqrstuvwxyz0123456789");
  if (!world.CreateAccount(person.uin, password, person.nickname)) return false;
  // The account is read back so that the update changes four fields and keeps the rest as
  // CreateAccount left them.
  Account account = *world.FindAccount(person.uin);
  account.rosemoney = person.gold;
  account.isGamevip = person.vip;
  account.experice = person.experience;
  account.charmtotal = person.charm;
  // The steps stop at the first failure, and the false travels up to end EnsureTown's transaction.
  return world.UpdateAccount(account) &&
         db.Prepare("INSERT INTO townsfolk (uin, group_no, position) VALUES (?1, ?2, ?3)")
             .BindAll(person.uin, std::int64_t{person.group}, std::int64_t{index})
             .Run() &&
         StoreFriendGroup(db, person.uin, 0, std::string(kDefaultFriendGroup)) &&
         PlantTownGarden(db, person, index, now);
}

bool HasTown(const Database& db) {
  Statement query = db.Prepare("SELECT 1 FROM townsfolk LIMIT 1");
  return query.Step();
}

}  // namespace

bool EnsureTown(World& world) {
  const std::int64_t now = world.clock().UnixSeconds();
  return world.Transaction([&](Database& db) {
    // One row counts as a whole town, so the founding must not be split over several transactions:
    // a half-founded town would never be completed. Checking inside the transaction keeps two
    // callers from both founding it.
    if (HasTown(db)) return true;
    for (int i = 0; i < static_cast<int>(std::size(kTownsfolk)); ++i) {
      if (!FoundTownsperson(world, db, kTownsfolk[i], i, now)) return false;
    }
    return true;
  });
}

// A query that fails also reads as not welcomed; WelcomeToTown looks again before it writes.
bool IsWelcomedToTown(World& world, std::int64_t uin) {
  bool welcomed = false;
  world.Read([&](const Database& db) {
    Statement query = db.Prepare("SELECT 1 FROM town_welcomes WHERE uin = ?1");
    query.Bind(1, uin);
    welcomed = query.Step();
  });
  return welcomed;
}

std::vector<std::int64_t> TownPeople(World& world) {
  std::vector<std::int64_t> people;
  world.Read([&](const Database& db) {
    // Positions are table indices, so the people come in table order, with gaps where a player
    // already had the number.
    Statement query = db.Prepare("SELECT uin FROM townsfolk ORDER BY position");
    while (query.Step()) people.push_back(query.Int(0));
  });
  return people;
}

bool WelcomeToTown(World& world, std::int64_t uin) {
  if (IsWelcomedToTown(world, uin)) return true;
  // EnsureTown runs a transaction of its own before the one below, so a founded town stays even if
  // the welcome then fails.
  if (!world.FindAccount(uin) || !EnsureTown(world)) return false;
  const std::int64_t now = world.clock().UnixSeconds();
  return world.Transaction([&](Database& db) {
    Statement welcomed = db.Prepare("SELECT 1 FROM town_welcomes WHERE uin = ?1");
    welcomed.Bind(1, uin);
    if (welcomed.Step()) return true;  // welcomed meanwhile
    Statement people = db.Prepare("SELECT uin, group_no FROM townsfolk ORDER BY position");
    while (people.Step()) {
      const std::int64_t person = people.Int(0);
      // One of the town's people can be welcomed too and must not become their own friend.
      if (person == uin) continue;
      // The stored group_no is clamped to the valid indices, so a negative one reads as 0 and one
      // too large as the last group, never outside kTownGroups.
      const auto group = static_cast<std::size_t>(
          std::clamp<std::int64_t>(people.Int(1), 0, kTownGroups.size() - 1));
      // The two sides file the friendship differently: the player sees the person under a town
      // group, while the person keeps the player in the default group.
      const std::int64_t inPlayers = FriendGroupNamed(db, uin, std::string(kTownGroups[group]));
      const std::int64_t inTheirs = FriendGroupNamed(db, person, std::string(kDefaultFriendGroup));
      if (!Befriend(db, uin, person, inPlayers, inTheirs)) return false;
    }
    // Written last and in the same transaction as the friendships, so the record stands for a
    // finished welcome. Later calls stop at the first check and leave the friend list alone.
    return db.Prepare("INSERT INTO town_welcomes (uin, welcomed_at) VALUES (?1, ?2)")
        .BindAll(uin, now)
        .Run();
  });
}

bool SetUpShowcase(World& world, std::int64_t uin) {
  const std::int64_t now = world.clock().UnixSeconds();
  const bool ready = world.Transaction([&](Database& db) {
    auto account = world.FindAccount(uin);
    if (!account) return false;
    // max only raises: an account with 8000 gold keeps it, one with 300 gets 5000.
    account->rosemoney = std::max<std::int64_t>(account->rosemoney, 5000);
    account->experice = std::max<std::int64_t>(account->experice, 1200);
    if (!world.UpdateAccount(*account) || !SetGardenSize(db, uin, 12, 2, now)) return false;
    struct Showing {
      std::int64_t plant;
      Look look;
      int variant;
    };
    // Plot by plot: harvest, harvest a crop friends stole from, hoe, sow, care, and one that
    // ripens in three minutes.
    const Showing plots[] = {
        {216, Look::kRipe, 2},   {21, Look::kRipeStolen, 0},    {217, Look::kHarvested, 0},
        {233, Look::kRipe, 0},   {0, Look::kEmpty, 0},          {0, Look::kEmpty, 0},
        {218, Look::kSprout, 0}, {219, Look::kGrowingNeeds, 1}, {216, Look::kRipeSoon, 2},
        {220, Look::kSeed, 1},   {0, Look::kEmpty, 0},          {708, Look::kGrowingNeeds, 2},
    };
    for (int i = 0; i < static_cast<int>(std::size(plots)); ++i) {
      const Showing& s = plots[i];
      // i >= 10 makes plots 11 and 12 water, which has to match the 12 plots and 2 water plots set
      // above.
      Plot plot = PlotLooking(i + 1, i >= 10, s.plant, s.look, now, s.variant);
      // Plot 4 is backdated further than a look allows: ripe for kWitherSeconds and ten minutes
      // more, so that it is past withering.
      if (i == 3) plot.sownAt = now - GrowthOf(s.plant).RipeSeconds() - kWitherSeconds - 600;
      if (!StorePlot(db, uin, plot)) return false;
      if (s.look == Look::kRipeStolen && !Rob(db, uin, plot, false)) return false;
    }
    // Seeds are added, not set, so a second call leaves two more of each.
    return AddSeeds(db, uin, 708, 2) && AddSeeds(db, uin, 709, 2);
  });
  // The welcome comes after the commit. If it fails the result is false, but the garden, gold and
  // seeds stay.
  return ready && WelcomeToTown(world, uin);
}

}  // namespace floravin::server
