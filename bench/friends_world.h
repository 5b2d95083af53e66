#pragma once
// The world the sweep benchmarks run over: one player and a row of friends, each friend with
// its first plots sown with one plant at times the benchmark chooses.
#include <cstdint>
#include <functional>
#include <string>

#include "server/world/friends.h"
#include "server/world/garden.h"
#include "server/world/world.h"

namespace floravin::bench {

struct FriendsWorld {
  std::int64_t player = 0;
  std::int64_t firstFriend = 0;  // the friends are numbered from here on
  int friends = 0;
  int sownPlots = 0;  // of each friend, from plot 1
  std::int64_t plant = 0;
  // When plot plotNo of friend n (0-based) was sown, in server seconds.
  std::function<std::int64_t(int n, int plotNo)> sownAt;
};

// Creates the accounts (all with the password "rose123"; friends named 友0, 友1, …), the
// gardens and the friendships, and sows the plots. False when any step fails.
inline bool BuildFriendsWorld(server::World& world, const FriendsWorld& plan, std::int64_t now) {
  if (!world.CreateAccount(plan.player, "rose123", "花匠")) return false;
  for (int n = 0; n < plan.friends; ++n) {
    if (!world.CreateAccount(plan.firstFriend + n, "rose123", "友" + std::to_string(n))) return false;
  }
  return world.Transaction([&](server::Database& db) {
    if (!server::EnsureGarden(db, plan.player, now)) return false;
    const std::int64_t inOwner = server::FriendGroupNamed(db, plan.player, "我的好友");
    for (int n = 0; n < plan.friends; ++n) {
      const std::int64_t uin = plan.firstFriend + n;
      if (!server::EnsureGarden(db, uin, now)) return false;
      const std::int64_t inFriend = server::FriendGroupNamed(db, uin, "我的好友");
      if (!server::Befriend(db, plan.player, uin, inOwner, inFriend)) return false;
      for (int plotNo = 1; plotNo <= plan.sownPlots; ++plotNo) {
        auto plot = server::LoadPlot(db, uin, plotNo);
        if (!plot) return false;
        plot->plant = plan.plant;
        plot->sownAt = plan.sownAt(n, plotNo);
        if (!server::StorePlot(db, uin, *plot)) return false;
      }
    }
    return true;
  });
}

}  // namespace floravin::bench
