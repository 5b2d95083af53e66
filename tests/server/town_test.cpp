// The town a newcomer meets, the showcase garden of the demonstration account, and gardens
// kept in a world file (including one written before gardens grew).
#include "server/world/town.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <set>
#include <string>

#include "server/in_process_server.h"
#include "server/world/friends.h"
#include "server/world/garden.h"
#include "server/world/player_goods.h"
#include "support/garden_world.h"
#include "support/local_server.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

using server::PlotPhase;
using server::PlotView;

constexpr std::int64_t kNewcomer = 10001;

// What a garden shows at a glance, for counting across many gardens.
std::string Look(const PlotView& plot) {
  // Ripe plots leave the switch and get their text below, where the steal flag is added. A growing
  // plot in stage 3 gives "stage 3".
  switch (plot.phase) {
    case PlotPhase::kEmpty:
      return "empty";
    case PlotPhase::kWithered:
      return "withered";
    case PlotPhase::kGrowing:
      return "stage " + std::to_string(plot.stage);
    case PlotPhase::kRipe:
      break;
  }
  return "ripe, stealflag " + std::to_string(plot.stealFlag);
}

// Brings the garden up to the given time and reads it in one transaction. A failure is recorded as
// a test failure and gives an empty list, so callers that index into the result check its size
// first.
std::vector<PlotView> Garden(server::World& world, std::int64_t owner, std::int64_t viewer,
                             std::int64_t now) {
  std::vector<PlotView> plots;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(world.Transaction([&](server::Database& db) {
    if (!server::PrepareGarden(db, owner, now)) return false;
    plots = server::ViewGarden(db, owner, viewer, now);
    return true;
  }));
  return plots;
}

class TownTest : public ::testing::Test {
 protected:
  // Everything every town garden shows to the newcomer, and how many plots ripen within the
  // next five minutes.
  std::multiset<std::string> TownLooks(int* ripeningSoon = nullptr) {
    std::multiset<std::string> looks;
    // One reading of the clock serves all the gardens, so their ripening times are measured from
    // the same moment.
    const std::int64_t now = garden_.Now();
    for (std::int64_t person : server::TownPeople(server_.world())) {
      for (const PlotView& plot : Garden(server_.world(), person, kNewcomer, now)) {
        looks.insert(Look(plot));
        // Each need that is set adds an entry of its own: a plot in stage 2 with two needs puts
        // "stage 2" once and "need" twice into the set.
        for (bool need : plot.needs) {
          if (need) looks.insert("need");
        }
        // Times are in seconds and the limit is inclusive: with now at 1000, a crop ripe at 1300
        // counts and one ripe at 1301 does not. Plots already ripe are left out.
        if (ripeningSoon != nullptr && plot.phase == PlotPhase::kGrowing &&
            plot.ripeAt - now <= 5 * 60) {
          ++*ripeningSoon;
        }
      }
    }
    return looks;
  }

  // Must stay above garden_, which is built from it; members are constructed in the order they are
  // declared.
  test::LocalServer server_{{.town = true}};
  test::GardenWorld garden_{server_};
};

TEST_F(TownTest, TheTownsGardensShowEveryStageAndStayAlive) {
  garden_.Player(kNewcomer);
  garden_.WelcomeToTown(kNewcomer);
  // The same 30 people appear as three groups of ten in the newcomer's friend list in the next
  // test.
  ASSERT_EQ(server::TownPeople(server_.world()).size(), 30u);

  int ripeningSoon = 0;
  const auto founded = TownLooks(&ripeningSoon);
  for (const char* look : {"empty", "withered", "stage 1", "stage 2", "stage 3", "stage 4",
                           "ripe, stealflag 0", "ripe, stealflag 1", "ripe, stealflag 2", "need"}) {
    EXPECT_GT(founded.count(look), 0u) << look;
  }
  EXPECT_GE(ripeningSoon, 5) << "crops that ripen within the first minutes";

  // Three days on, nobody having looked: crops were harvested and sown again, none withered.
  server_.clock().Advance(std::chrono::hours(3 * 24 + 5));
  // The clock jumped 77 hours without any garden being opened in between, so PrepareGarden has to
  // catch up on all that time in one go.
  const auto later = TownLooks();
  // Crops that had died unattended would raise this number above the one from the founding.
  EXPECT_EQ(later.count("withered"), founded.count("withered")) << "only the harvested ones";
  EXPECT_GT(later.count("ripe, stealflag 0"), 0u);
  // Any one of these stages is enough; the test does not fix which crops are where after three
  // days.
  EXPECT_GT(later.count("stage 2") + later.count("stage 3") + later.count("stage 4"), 0u);
}

TEST_F(TownTest, ANewcomerIsWelcomedOnceAndThePeopleKnowThemBack) {
  garden_.Player(kNewcomer);
  garden_.WelcomeToTown(kNewcomer);
  // The second welcome must change nothing. If it added the people again, the group and friend
  // counts below would be off.
  garden_.WelcomeToTown(kNewcomer);
  server_.world().Read([](const server::Database& db) {
    const auto list = server::FriendListOf(db, kNewcomer);
    // ASSERT leaves only this lambda, and it protects the three indexed reads that follow.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "我的好友");
    EXPECT_EQ(list[1].name, "同 学");
    EXPECT_EQ(list[2].name, "玫瑰 花友");
    for (const auto& group : list) EXPECT_EQ(group.friends.size(), 10u) << group.name;
    // The list above is the newcomer's side; this asks from the side of one of the town's people.
    EXPECT_TRUE(server::AreFriends(db, 3000000001, kNewcomer));
  });
  // The town's people cannot be signed in as: their login secrets are made up.
  EXPECT_FALSE(server_.world().FindAccount(3000000001)->loginSecret.empty());
}

TEST(Showcase, TheDemonstrationAccountStartsWithEveryPlotStateAndTheTown) {
  constexpr std::int64_t kDemo = 20090905;
  testing::TempFolder folder;
  const auto worldFile = folder.Path() / "demo-world.sqlite";
  const EmbeddedServerRequest request{
      .worldFile = worldFile,
      .registerOnLogin = false,
      .fixedCode = "ABCD",
      .account = EmbeddedServerRequest::Account{kDemo, "secret", "演示花匠"}};
  {
    std::string error;
    // The result is not kept. This run matters for what it writes into the world file, which is
    // then opened directly.
    ASSERT_TRUE(server::StartInProcessServer(request, error)) << error;
  }
  server::World world(SystemClock::Instance());
  ASSERT_TRUE(world.Open(worldFile.string()));
  // This is the real clock, so seconds may pass between founding and looking. The ripening check
  // below therefore uses an upper bound, not an exact time.
  const std::int64_t now = SystemClock::Instance().UnixSeconds();
  const auto plots = Garden(world, kDemo, kDemo, now);
  // Also keeps the loop below from reading past the twelve expected looks.
  ASSERT_EQ(plots.size(), 12u);
  const char* expected[] = {
      "ripe, stealflag 0", "ripe, stealflag 1", "withered", "withered", "empty", "empty",
      "stage 2",           "stage 2",           "stage 4",  "stage 1",  "empty", "stage 2"};
  for (std::size_t i = 0; i < plots.size(); ++i) {
    EXPECT_EQ(Look(plots[i]), expected[i]) << "plot " << i + 1;
  }
  // Plot numbers count from 1 and the list from 0, so plots[6] is plot 7.
  EXPECT_TRUE(plots[6].needs[0]) << "pests on plot 7";
  EXPECT_TRUE(plots[7].needs[1] && plots[7].needs[2]) << "shade and weeds on plot 8";
  EXPECT_LE(plots[8].ripeAt - now, 3 * 60) << "plot 9 ripens within three minutes";
  EXPECT_TRUE(plots[10].water && plots[11].water);
  EXPECT_GE(world.FindAccount(kDemo)->rosemoney, 5000);
  world.Read([&](const server::Database& db) {
    EXPECT_EQ(server::SeedCount(db, kDemo, 708), 2);
    EXPECT_EQ(server::FriendsOf(db, kDemo).size(), 30u);
  });
  // A later run finds the garden as the last one left it.
  ASSERT_TRUE(world.Transaction([&](server::Database& db) {
    // Plot 5 was empty in the showcase, so a crop there can only come from this test. If the next
    // start laid the garden out afresh, it would be gone.
    return server::StorePlot(db, kDemo, {.plotNo = 5, .plant = 216, .sownAt = now});
  }));
  // Closed before the server opens the same file again, and reopened once that run has started.
  world.Close();
  {
    std::string error;
    ASSERT_TRUE(server::StartInProcessServer(request, error)) << error;
  }
  ASSERT_TRUE(world.Open(worldFile.string()));
  // Index 4 is plot 5, the one sown between the two runs.
  EXPECT_EQ(Garden(world, kDemo, kDemo, now)[4].plotType, 216);
  world.Read(
      [&](const server::Database& db) { EXPECT_EQ(server::FriendsOf(db, kDemo).size(), 30u); });
}

TEST(GardenWorldFile, AWorldFromBeforeGardensGrewIsBroughtUpToDate) {
  testing::TempFolder folder;
  const std::string path = (folder.Path() / "old.sqlite").string();
  ManualClock clock(test::DefaultServerTestTime());
  {
    // The old file is made with plain SQLite calls, because World::Open would bring it up to date
    // at once. Only the first migration is run, to get the tables as they first were.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string first(server::WorldMigrations()[0]);
    ASSERT_EQ(sqlite3_exec(db, first.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    // A 牵牛花 sown 360 minutes ago, in the plots table as it was.
    const std::string old =
        "PRAGMA user_version = 1;"
        "INSERT INTO accounts (uin, nickname, login_secret, created_at) "
        "VALUES (10001, '老花匠', 'X', 0);"
        "INSERT INTO plots (uin, plot_no, is_water, plant_id, sown_at) VALUES (10001, 1, 0, 216, " +
        std::to_string(clock.UnixSeconds() - 360 * 60) + ");";
    ASSERT_EQ(sqlite3_exec(db, old.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  server::World world(clock);
  ASSERT_TRUE(world.Open(path));
  // The file began at version 1, so reaching the number of migrations means that all the later
  // ones ran.
  EXPECT_EQ(world.SchemaVersion(), static_cast<int>(server::WorldMigrations().size()));
  world.Read(
      [](const server::Database& db) { EXPECT_EQ(server::ReadNeedRules(db).chancePerMille, 100); });
  // The account has a plot already, so preparing its garden must not add the plots a new garden
  // starts with.
  const auto plots = Garden(world, 10001, 10001, clock.UnixSeconds());
  ASSERT_EQ(plots.size(), 1u) << "the old plot, and no starting garden on top";
  // The stage follows from the sowing time, 21600 seconds before the clock's time, so it also
  // shows that the upgrade carried that time over.
  EXPECT_EQ(Look(plots[0]), "stage 4");
}

}  // namespace
}  // namespace floravin
