#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "server/world/garden.h"
#include "server/world/world.h"
#include "support/local_server.h"

// Sets up players, friendships and gardens in a running local server's world, at moments
// counted from the server's clock, for tests of garden and friend work.
//
//   test::LocalServer server;
//   test::GardenWorld garden(server);                    // random needs off
//   garden.Player(20002, "阿花");                          // 12 empty plots, the last 2 water
//   garden.Befriend(10001, 20002, "同 学");                // 10001 lists 20002 in "同 学"
//   garden.Sow(20002, 1, 216, garden.MinutesAgo(100));    // 牵牛花, 500 minutes to go
//   garden.Ripe(20002, 2, 216);                           // ripe this minute
//   garden.Ripe(20002, 3, 216, 30);                       // ripe 30 minutes ago
//   garden.Withered(20002, 4, 216);                       // left until it withered
//   garden.StolenOut(20002, 5, 216);                      // ripe, thieves' share all taken
//   garden.SetNeed(20002, 1, server::Need::kPests);      // pests from now on
//   server.clock().Advance(std::chrono::minutes(500));    // plot 1 is ripe now
//
// Every step runs in a transaction of its own and fails the test when the world refuses it.
// The garden's answers (what the client sees) come from the routes; Plot() and View() read
// the stored plot back for checks.
namespace floravin::test {

// A number thieves and helpers use when the test needs someone who is nobody in particular.
inline constexpr std::int64_t kSomeThief = 99990001;

class GardenWorld {
 public:
  // Turns the world's random needs off, so that gardens show only the needs set here.
  explicit GardenWorld(LocalServer& server);

  server::World& world() { return server_.world(); }
  ManualClock& clock() { return server_.clock(); }
  // The server clock's time in Unix seconds, and that moment moved back or on.
  std::int64_t Now() const;
  std::int64_t MinutesAgo(std::int64_t minutes) const { return Now() - minutes * 60; }
  std::int64_t MinutesFromNow(std::int64_t minutes) const { return Now() + minutes * 60; }

  // --- Players
  // An account (password "rose123") with a starting garden; an existing account keeps its
  // password. Gold and blue diamond are set as given.
  void Player(std::int64_t uin, std::string_view nickname = "花匠", std::int64_t gold = 1000,
              std::int64_t blueDiamond = 0);
  void EditPlayer(std::int64_t uin, const std::function<void(server::Account&)>& edit);
  void SetSeeds(std::int64_t uin, std::int64_t seed, std::int64_t count);
  void SetGoods(std::int64_t uin, std::int64_t plant, std::int64_t count);

  // --- Friends
  // owner lists friend in the group named groupInOwner (made when missing), friend lists
  // owner in groupInFriend. Groups are numbered in the order they are first named.
  void Befriend(std::int64_t owner, std::int64_t friendUin,
                std::string_view groupInOwner = "我的好友",
                std::string_view groupInFriend = "我的好友");
  // A group of that number and name (for groups without friends, or a given order).
  void Group(std::int64_t owner, std::int64_t groupId, std::string_view name);
  // The town's thirty people, and owner welcomed to it (befriended with all of them).
  void WelcomeToTown(std::int64_t owner);

  // --- Gardens (plots are numbered from 1; a plot keeps its land or water kind)
  void GardenSize(std::int64_t owner, int plots, int waterPlots = 0);
  void Empty(std::int64_t owner, int plotNo);
  void Sow(std::int64_t owner, int plotNo, std::int64_t plant, std::int64_t sownAt);
  // Sown so that it ripened minutesSinceRipe ago (0: this very second).
  void Ripe(std::int64_t owner, int plotNo, std::int64_t plant, std::int64_t minutesSinceRipe = 0);
  // Sown so long ago that the ripe crop withered an hour ago.
  void Withered(std::int64_t owner, int plotNo, std::int64_t plant);
  // Ripe, and harvested by the owner: shows withered until hoed.
  void Harvested(std::int64_t owner, int plotNo, std::int64_t plant);
  // Ripe, with the thieves' share all taken (by kSomeThief and numbers after it).
  void StolenOut(std::int64_t owner, int plotNo, std::int64_t plant);
  // thief took count from the plot's current crop.
  void Theft(std::int64_t owner, int plotNo, std::int64_t thief, std::int64_t count);
  // The need appears on the plot now (it shows while the plant grows, until seen to).
  void SetNeed(std::int64_t owner, int plotNo, server::Need need);
  // Needs appear at random: each need at each hour of growth with chancePerMille / 1000.
  void RandomNeeds(std::int64_t seed, std::int64_t chancePerMille);
  // The world harvests and resows the owner's ripe crops by itself (as for the town).
  void Tended(std::int64_t owner, bool tended = true);

  server::Plot Plot(std::int64_t owner, int plotNo);
  // The plot as viewer sees it now (a tended garden brought up to now first).
  server::PlotView View(std::int64_t owner, int plotNo, std::int64_t viewer);

 private:
  void Change(const std::string& what, const std::function<bool(server::Database&)>& work);
  void StorePlot(std::int64_t owner, int plotNo, const std::function<void(server::Plot&)>& set);

  LocalServer& server_;
};

}  // namespace floravin::test
