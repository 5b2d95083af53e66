// floravin-server killed with SIGKILL while a client steals, sells and buys as fast as it
// can: the world file must pass SQLite's integrity check and hold exactly the acknowledged
// changes, plus at most the one request that was under way, whole (never the gold without
// the goods, a theft without the loot).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "raw_http.h"
#include "server_process.h"
#include "support/garden_world.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "text/response_document.h"
#include "text/response_text.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kPlayer = 10001;
constexpr std::int64_t kFirstFriend = 20002;
// Ten friends with ten plots each allow 100 thefts over all rounds together.
constexpr int kFriendCount = 10;
constexpr int kRipePlots = 10;
// 牵牛花 (plant 216, seed 116) as the carried plant table prices it.
constexpr std::int64_t kSellPrice = 6;
constexpr std::int64_t kSeedPrice = 36;
// Large enough not to run out: at 36 a seed it pays for 27,777 purchases, even without any sale.
constexpr std::int64_t kStartGold = 1'000'000;
constexpr std::int64_t kStartGoods = 100'000;

// What the world holds for the player, read straight from the file.
struct Holdings {
  std::int64_t gold = 0;
  std::int64_t goods = 0;   // 牵牛花 in the warehouse
  std::int64_t seeds = 0;   // 牵牛花 seeds
  std::int64_t stolen = 0;  // the player's thefts in plot_thefts, summed
  std::int64_t thefts = 0;  // and counted
  friend bool operator==(const Holdings&, const Holdings&) = default;
};

// Gives -1 when the query fails or finds no row, so a broken query or a missing account cannot
// pass for a holding of zero.
std::int64_t Scalar(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  std::int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return value;
}

// "ok" from PRAGMA integrity_check, and the holdings.
std::pair<std::string, Holdings> Inspect(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  std::string integrity = "cannot open";
  Holdings h;
  // Opened for writing because SQLite may have to roll back or recover what the killed server left
  // behind. Without the create flag a missing file is an error, not a new empty database.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      integrity = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    const std::string uin = std::to_string(kPlayer);
    h.gold = Scalar(db, "SELECT rosemoney FROM accounts WHERE uin = " + uin);
    // A sum over no rows is NULL, which coalesce turns into 0.
    h.goods = Scalar(db, "SELECT coalesce(sum(count), 0) FROM warehouse WHERE plant_id = 216 AND uin = " + uin);
    h.seeds = Scalar(db, "SELECT coalesce(sum(count), 0) FROM seed_package WHERE seed_id = 116 AND uin = " + uin);
    h.stolen = Scalar(db, "SELECT coalesce(sum(count), 0) FROM plot_thefts WHERE thief = " + uin);
    h.thefts = Scalar(db, "SELECT count(*) FROM plot_thefts WHERE thief = " + uin);
  }
  sqlite3_close(db);
  return {integrity, h};
}

// The length is taken from the finished body, the fixed gprand field included, so callers pass
// only their own fields.
std::string GameRequest(const std::string& cookie, const std::string& cgi,
                        const std::string& fields) {
  const std::string body = "gprand=0.1897265613079071&" + fields;
  return "POST /cgi-bin/" + cgi + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

enum class Kind { kSteal, kSell, kBuy };

TEST(ServerKilledMidWork, TheWorldHoldsTheAcknowledgedChangesAndNothingHalfDone) {
  testing::TempFolder folder;
  const std::filesystem::path file = folder.Path() / "world.sqlite";
  std::string cookie;
  {
    // The world, with a live login, made in process on the real clock (the server program
    // runs on it).
    test::LocalServer maker(test::LocalServer::Options{.worldPath = file.string()});
    maker.clock().Set(std::chrono::system_clock::now());
    test::GardenWorld garden(maker);
    garden.Player(kPlayer, "花匠", kStartGold);
    garden.SetGoods(kPlayer, 216, kStartGoods);
    garden.SetSeeds(kPlayer, 116, 0);
    for (int f = 0; f < kFriendCount; ++f) {
      garden.Player(kFirstFriend + f, "阿花");
      garden.Befriend(kPlayer, kFirstFriend + f);
      for (int plot = 1; plot <= kRipePlots; ++plot) garden.Ripe(kFirstFriend + f, plot, 216, 1);
    }
    cookie = maker.SignIn(kPlayer);
  }
  // Read the same way as after each kill, so a wrong table or column name shows up before any
  // server runs.
  const Holdings start = Inspect(file).second;
  ASSERT_EQ(start, (Holdings{kStartGold, kStartGoods, 0, 0, 0}));

  // The fixed seed gives the same series of waiting times in each run.
  std::mt19937 random(20240501);
  Holdings acknowledged = start;  // the start plus every change the server acknowledged
  // Numbers the plots across all friends and lives outside the rounds, so a plot already robbed is
  // not tried again.
  int nextSteal = 0;
  int requestsDone = 0;
  // Each later round opens the file just as the previous kill left it.
  for (int round = 0; round < 4; ++round) {
    // Port 0 lets the system choose a free one, which ReadPort then reports.
    test::ServerProcess server({"--listen", "127.0.0.1:0", "--world", file.string()});
    ASSERT_TRUE(server.Started());
    const int port = server.ReadPort();
    ASSERT_GT(port, 0);

    // Both threads use this flag while the client runs, hence the atomic. The plain variables the
    // client writes are read here only after the join.
    std::atomic<bool> killed{false};
    std::optional<Kind> underWay;
    std::string refusal;
    std::thread client([&] {
      for (int i = 0; !killed; ++i) {
        // The turns go steal, sell, buy. Once the 100 plots are used up, the steal's turn falls
        // through to a purchase.
        const Kind kind = i % 3 == 0 && nextSteal < kFriendCount * kRipePlots ? Kind::kSteal
                          : i % 3 == 1                                        ? Kind::kSell
                                                                              : Kind::kBuy;
        std::string request;
        if (kind == Kind::kSteal) {
          // Number 23, for example, is friend 2 (account 20004) and plot 4, as plots count from 1.
          const int friendNo = nextSteal / kRipePlots, plot = nextSteal % kRipePlots + 1;
          request = GameRequest(cookie, "rosary0904_steal",
                                "benew0908=1&soilno=" + std::to_string(plot) + "&frienduin=" +
                                    std::to_string(kFirstFriend + friendNo));
        } else if (kind == Kind::kSell) {
          request = GameRequest(cookie, "rosary0907_sale_vegetable",
                                "position=1&count=1&type=216&benew0908=1");
        } else {
          request = GameRequest(cookie, "rosary0908_rosemoney_buy_seed",
                                "benew0908=1&type=116&count=1");
        }
        // Set before sending and reset only after a success answer, so it still names the request
        // when the kill falls in between.
        underWay = kind;
        const std::string answer = ResponseText(test::RawBody(test::RawExchange(port, request)));
        if (!Contains(answer, "操作成功")) {
          // An answer cut off by the kill is expected; one without the success text before that is
          // a real refusal and fails the round.
          if (!killed) refusal = answer;
          break;
        }
        underWay.reset();
        ++requestsDone;
        if (kind == Kind::kSteal) {
          ++nextSteal;
          ++acknowledged.thefts;
          // The size of a theft is the server's choice, so it comes from the answer.
          const std::int64_t count =
              TextToInt(ResponseField(ParseResponse(answer), "stealcount"));
          acknowledged.stolen += count;
          acknowledged.goods += count;
        } else if (kind == Kind::kSell) {
          acknowledged.goods -= 1;
          acknowledged.gold += kSellPrice;
        } else {
          acknowledged.seeds += 1;
          acknowledged.gold -= kSeedPrice;
        }
      }
    });
    // Between 150 and 549 ms, so that the kill lands at a different point of the work each round.
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 400));
    // Must come before the signal: the client would otherwise take the broken answer for a
    // refusal.
    killed = true;
    EXPECT_EQ(server.SignalAndWait(SIGKILL), 128 + SIGKILL);
    client.join();
    EXPECT_EQ(refusal, "") << "round " << round;

    const auto [integrity, now] = Inspect(file);
    ASSERT_EQ(integrity, "ok") << "round " << round;
    // Equal also when the request under way left no trace; a steal is then tried again next round,
    // since nextSteal did not move.
    if (now == acknowledged) continue;
    // Only the request under way may have gone through, and then whole.
    ASSERT_TRUE(underWay.has_value()) << "round " << round << ": a change nobody asked for";
    Holdings withIt = acknowledged;
    if (*underWay == Kind::kSell) {
      withIt.goods -= 1;
      withIt.gold += kSellPrice;
    } else if (*underWay == Kind::kBuy) {
      withIt.seeds += 1;
      withIt.gold -= kSeedPrice;
    } else {
      withIt.thefts += 1;
      // The answer with the amount was lost, so the amount is taken from the file and the goods
      // must match it: if the thefts' sum rose from 5 to 8, the goods must have risen by 3.
      withIt.stolen = now.stolen;
      withIt.goods += now.stolen - acknowledged.stolen;
      // The theft did go through, so the next round moves on to the following plot.
      ++nextSteal;
    }
    ASSERT_EQ(now, withIt) << "round " << round << ": a change half applied";
    // The unacknowledged change is part of the file now and becomes the base for the next round.
    acknowledged = now;
  }
  // Guards against a run that passes because the client hardly got to work before each kill.
  EXPECT_GT(requestsDone, 12) << "too few requests went through to mean anything";
}

}  // namespace
}  // namespace floravin
