/*
 * Puts the local server's world into the state a test needs: accounts, seeds, goods, friends and
 * plots at a chosen stage of growth. Most setters go through Change, which runs a transaction and
 * fails the test if the world refuses it. Plot stages are made by setting the sowing time back
 * from the server's clock, so the server itself works out what is ripe or withered.
 */
#include "support/garden_world.h"

#include "server/world/friends.h"
#include "server/world/player_goods.h"
#include "server/world/town.h"

namespace floravin::test {

using server::Database;

GardenWorld::GardenWorld(LocalServer& server) : server_(server) {
  // With the chance at zero, plots have just the needs a test sets with SetNeed, until RandomNeeds
  // turns chance on again. The rules are read first so that the rest of them is kept.
  Change("random needs off", [](Database& db) {
    server::NeedRules rules = server::ReadNeedRules(db);
    rules.chancePerMille = 0;
    return server::StoreNeedRules(db, rules);
  });
}

std::int64_t GardenWorld::Now() const { return server_.clock().UnixSeconds(); }

void GardenWorld::Change(const std::string& what, const std::function<bool(Database&)>& work) {
  // EXPECT lets the test run on after a refusal, with the failure recorded under the name in what.
  EXPECT_TRUE(world().Transaction(work)) << "the world refused: " << what;
}

void GardenWorld::Player(std::int64_t uin, std::string_view nickname, std::int64_t gold,
                         std::int64_t blueDiamond) {
  // Calling this again for a known account updates its nickname, gold and diamond instead of
  // creating it twice.
  if (!world().FindAccount(uin)) {
    EXPECT_TRUE(world().CreateAccount(uin, "rose123", nickname)) << "account " << uin;
  }
  EditPlayer(uin, [&](server::Account& a) {
    a.nickname = nickname;
    a.rosemoney = gold;
    a.isGamevip = blueDiamond;
  });
  Change("garden of " + std::to_string(uin),
         [&](Database& db) { return server::EnsureGarden(db, uin, Now()); });
}

void GardenWorld::EditPlayer(std::int64_t uin, const std::function<void(server::Account&)>& edit) {
  auto account = world().FindAccount(uin);
  // ASSERT leaves this function before the missing account is dereferenced; the calling test goes
  // on.
  ASSERT_TRUE(account.has_value()) << "no account " << uin;
  edit(*account);
  EXPECT_TRUE(world().UpdateAccount(*account)) << "account " << uin;
}

void GardenWorld::SetSeeds(std::int64_t uin, std::int64_t seed, std::int64_t count) {
  EXPECT_TRUE(server::SetSeedCount(world(), uin, seed, count));
}

void GardenWorld::SetGoods(std::int64_t uin, std::int64_t plant, std::int64_t count) {
  EXPECT_TRUE(server::SetWarehouseCount(world(), uin, plant, count));
}

void GardenWorld::Befriend(std::int64_t owner, std::int64_t friendUin,
                           std::string_view groupInOwner, std::string_view groupInFriend) {
  Change(
      "friendship " + std::to_string(owner) + " " + std::to_string(friendUin), [&](Database& db) {
        // Each side files the other under a group of its own, so two group ids are looked up, in
        // the same transaction as the friendship.
        const std::int64_t inOwner = server::FriendGroupNamed(db, owner, std::string(groupInOwner));
        const std::int64_t inFriend =
            server::FriendGroupNamed(db, friendUin, std::string(groupInFriend));
        return server::Befriend(db, owner, friendUin, inOwner, inFriend);
      });
}

void GardenWorld::Group(std::int64_t owner, std::int64_t groupId, std::string_view name) {
  Change("group", [&](Database& db) {
    return server::StoreFriendGroup(db, owner, groupId, std::string(name));
  });
}

void GardenWorld::WelcomeToTown(std::int64_t owner) {
  EXPECT_TRUE(server::WelcomeToTown(world(), owner)) << "welcome of " << owner;
}

void GardenWorld::GardenSize(std::int64_t owner, int plots, int waterPlots) {
  Change("garden size",
         [&](Database& db) { return server::SetGardenSize(db, owner, plots, waterPlots, Now()); });
}

void GardenWorld::StorePlot(std::int64_t owner, int plotNo,
                            const std::function<void(server::Plot&)>& set) {
  Change("plot " + std::to_string(plotNo) + " of " + std::to_string(owner), [&](Database& db) {
    if (!server::EnsureGarden(db, owner, Now())) return false;
    const auto stored = server::LoadPlot(db, owner, plotNo);
    if (!stored) return false;
    // Starts from a fresh plot that keeps just its number and whether it is a water plot. Whatever
    // set leaves alone falls back to its default, so Sow after Harvested also clears the harvested
    // flag.
    server::Plot plot{.plotNo = plotNo, .water = stored->water};
    set(plot);
    return server::StorePlot(db, owner, plot);
  });
}

void GardenWorld::Empty(std::int64_t owner, int plotNo) {
  // No plant is set, so the plot keeps the default of a fresh one.
  StorePlot(owner, plotNo, [&](server::Plot& plot) { plot.sownAt = Now(); });
}

void GardenWorld::Sow(std::int64_t owner, int plotNo, std::int64_t plant, std::int64_t sownAt) {
  StorePlot(owner, plotNo, [&](server::Plot& plot) {
    plot.plant = plant;
    plot.sownAt = sownAt;
  });
}

void GardenWorld::Ripe(std::int64_t owner, int plotNo, std::int64_t plant,
                       std::int64_t minutesSinceRipe) {
  // With minutesSinceRipe at 10, the plant was sown its whole growing time plus ten minutes ago.
  Sow(owner, plotNo, plant, MinutesAgo(minutesSinceRipe) - server::GrowthOf(plant).RipeSeconds());
}

void GardenWorld::Withered(std::int64_t owner, int plotNo, std::int64_t plant) {
  // An hour past the moment of withering, so the result does not hang on the exact second.
  Sow(owner, plotNo, plant,
      Now() - server::GrowthOf(plant).RipeSeconds() - server::kWitherSeconds - 3600);
}

void GardenWorld::Harvested(std::int64_t owner, int plotNo, std::int64_t plant) {
  StorePlot(owner, plotNo, [&](server::Plot& plot) {
    plot.plant = plant;
    plot.sownAt = MinutesAgo(10) - server::GrowthOf(plant).RipeSeconds();
    plot.harvested = true;
  });
}

void GardenWorld::StolenOut(std::int64_t owner, int plotNo, std::int64_t plant) {
  // Ripe comes first, because it replaces the stored plot that each theft is then recorded
  // against.
  Ripe(owner, plotNo, plant);
  const std::int64_t crop = server::GrowthOf(plant).crop;
  std::int64_t thief = kSomeThief;
  // Spreads the thieves' share over as many thieves as it takes, each with a number of their own.
  // With a share of 10 and a portion of 4, three thieves take 4, 4 and 2; min cuts the last
  // portion to what is left.
  for (std::int64_t left = server::ThievesShare(crop); left > 0;) {
    const std::int64_t portion = std::min(server::ThiefPortion(crop), left);
    Theft(owner, plotNo, thief++, portion);
    left -= portion;
  }
}

void GardenWorld::Theft(std::int64_t owner, int plotNo, std::int64_t thief, std::int64_t count) {
  Change("theft", [&](Database& db) {
    const auto plot = server::LoadPlot(db, owner, plotNo);
    // A missing plot makes the work return false, which Change reports as a failure.
    return plot && server::RecordTheft(db, owner, *plot, thief, count);
  });
}

void GardenWorld::SetNeed(std::int64_t owner, int plotNo, server::Need need) {
  Change("need", [&](Database& db) {
    auto plot = server::LoadPlot(db, owner, plotNo);
    if (!plot) return false;
    // The plot is loaded and stored back whole, so unlike in StorePlot its plant and sowing time
    // stay. The need counts from now.
    plot->needAt[static_cast<std::size_t>(need)] = Now();
    return server::StorePlot(db, owner, *plot);
  });
}

void GardenWorld::RandomNeeds(std::int64_t seed, std::int64_t chancePerMille) {
  Change("random needs", [&](Database& db) {
    return server::StoreNeedRules(db, {.seed = seed, .chancePerMille = chancePerMille});
  });
}

void GardenWorld::Tended(std::int64_t owner, bool tended) {
  Change("tended", [&](Database& db) { return server::SetGardenTended(db, owner, tended); });
}

server::Plot GardenWorld::Plot(std::int64_t owner, int plotNo) {
  std::optional<server::Plot> plot;
  world().Read([&](const Database& db) { plot = server::LoadPlot(db, owner, plotNo); });
  EXPECT_TRUE(plot.has_value()) << "no plot " << plotNo << " of " << owner;
  // The missing plot is already reported above; the default value spares the caller a dereference
  // of nothing.
  return plot.value_or(server::Plot{});
}

server::PlotView GardenWorld::View(std::int64_t owner, int plotNo, std::int64_t viewer) {
  server::PlotView view;
  // Goes through Change, not Read, because PrepareGarden needs a Database it may write to, and it
  // has to run before the garden is viewed.
  Change("view", [&](Database& db) {
    if (!server::PrepareGarden(db, owner, Now())) return false;
    for (const server::PlotView& plot : server::ViewGarden(db, owner, viewer, Now())) {
      // If no plot has this number, the view stays at its defaults.
      if (plot.plotNo == plotNo) view = plot;
    }
    return true;
  });
  return view;
}

}  // namespace floravin::test
