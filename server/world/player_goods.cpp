/*
 * Keeps what players own and have done as counts in the database: warehouse, seeds, account totals
 * and daily counters. Functions that take a Database work inside the caller's transaction, while
 * those that take a World open their own. Goods and account totals are changed by reading the
 * value, adding with a check and writing the sum back, so spending more than is held fails at the
 * check and writes nothing.
 */
#include "server/world/player_goods.h"

#include <cstdio>
#include <string_view>

namespace floravin::server {
namespace {

// What a new player finds: seeds of the first shop flowers and a few harvested goods.
struct StartingLine {
  // A seed number in the seed list and a plant number in the warehouse list. The two differ for
  // one flower: 牵牛花 is seed 116 but plant 216.
  std::int64_t id;
  std::int64_t count;
};
constexpr StartingLine kStartingSeeds[] = {{116, 5}, {117, 2}};      // 牵牛花, 蒲公英
constexpr StartingLine kStartingWarehouse[] = {{216, 10}, {22, 2}};  // 牵牛花, 白玫瑰

// The statement must take uin as its only parameter and select the number first and the count
// second.
std::vector<GoodsLine> Lines(const Database& db, std::string_view sql, std::int64_t uin) {
  std::vector<GoodsLine> lines;
  Statement query = db.Prepare(sql);
  query.Bind(1, uin);
  while (query.Step()) lines.push_back({query.Int(0), query.Int(1)});
  return lines;
}

// No row means none held, which matches StoreCount removing rows that reach 0.
std::int64_t Count(const Database& db, std::string_view sql, std::int64_t uin, std::int64_t id) {
  Statement query = db.Prepare(sql);
  query.BindAll(uin, id);
  return query.Step() ? query.Int(0) : 0;
}

// False when the sum overflows or falls below 0: 3 and -5 fail, 2 and -2 give 0 and pass. The sum
// is written in either case, so use it only after true.
bool SafeAdd(std::int64_t a, std::int64_t b, std::int64_t* sum) {
  return !__builtin_add_overflow(a, b, sum) && *sum >= 0;
}

// Sets a count row; a count of 0 removes the row.
enum class Store { kWarehouse, kSeeds };

// Writes the count as given, so callers must have ruled out negative ones. On a row that exists,
// excluded.count is the new count and replaces the old one; nothing is added up here. Table and
// column names cannot be bound as parameters, hence a whole statement for each store.
bool StoreCount(Database& db, Store store, std::int64_t uin, std::int64_t id, std::int64_t count) {
  const bool warehouse = store == Store::kWarehouse;
  if (count == 0) {
    return db
        .Prepare(warehouse ? "DELETE FROM warehouse WHERE uin = ?1 AND plant_id = ?2"
                           : "DELETE FROM seed_package WHERE uin = ?1 AND seed_id = ?2")
        .BindAll(uin, id)
        .Run();
  }
  return db
      .Prepare(warehouse ? "INSERT INTO warehouse (uin, plant_id, count) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT (uin, plant_id) DO UPDATE SET count = excluded.count"
                         : "INSERT INTO seed_package (uin, seed_id, count) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT (uin, seed_id) DO UPDATE SET count = excluded.count")
      .BindAll(uin, id, count)
      .Run();
}

// Adds delta to one whole-number column of an account.
bool AddToAccount(Database& db, std::string_view select, std::string_view update, std::int64_t uin,
                  std::int64_t delta) {
  // The select must yield the same column that the update sets, with uin as ?1 and the new value
  // as ?2 there.
  Statement query = db.Prepare(select);
  query.Bind(1, uin);
  // Unlike a missing goods row, a missing account is a failure and not a 0, since the update would
  // have no row to change.
  if (!query.Step()) return false;
  std::int64_t value = 0;
  if (!SafeAdd(query.Int(0), delta, &value)) return false;
  return db.Prepare(update).BindAll(uin, value).Run();
}

}  // namespace

std::vector<GoodsLine> WarehouseLines(const Database& db, std::int64_t uin) {
  return Lines(db,
               "SELECT plant_id, count FROM warehouse WHERE uin = ?1 AND count > 0 "
               "ORDER BY plant_id",
               uin);
}

std::vector<GoodsLine> SeedLines(const Database& db, std::int64_t uin) {
  return Lines(db,
               "SELECT seed_id, count FROM seed_package WHERE uin = ?1 AND count > 0 "
               "ORDER BY seed_id",
               uin);
}

std::int64_t WarehouseCount(const Database& db, std::int64_t uin, std::int64_t plant) {
  return Count(db, "SELECT count FROM warehouse WHERE uin = ?1 AND plant_id = ?2", uin, plant);
}

std::int64_t SeedCount(const Database& db, std::int64_t uin, std::int64_t seed) {
  return Count(db, "SELECT count FROM seed_package WHERE uin = ?1 AND seed_id = ?2", uin, seed);
}

// A negative delta takes goods out. Taking the last ones brings the count to 0 and so removes the
// row; taking more than there are returns false and leaves the row alone.
bool AddToWarehouse(Database& db, std::int64_t uin, std::int64_t plant, std::int64_t delta) {
  std::int64_t count = 0;
  if (!SafeAdd(WarehouseCount(db, uin, plant), delta, &count)) return false;
  return StoreCount(db, Store::kWarehouse, uin, plant, count);
}

// Sowing calls this with -1: from 1 seed the row goes away, from 0 the sum is -1 and the call
// fails.
bool AddSeeds(Database& db, std::int64_t uin, std::int64_t seed, std::int64_t delta) {
  std::int64_t count = 0;
  if (!SafeAdd(SeedCount(db, uin, seed), delta, &count)) return false;
  return StoreCount(db, Store::kSeeds, uin, seed, count);
}

// A negative delta is a payment, and it fails when the account holds less than that.
bool AddGold(Database& db, std::int64_t uin, std::int64_t delta) {
  return AddToAccount(db, "SELECT rosemoney FROM accounts WHERE uin = ?1",
                      "UPDATE accounts SET rosemoney = ?2 WHERE uin = ?1", uin, delta);
}

bool AddCharm(Database& db, std::int64_t uin, std::int64_t delta) {
  return AddToAccount(db, "SELECT charmtotal FROM accounts WHERE uin = ?1",
                      "UPDATE accounts SET charmtotal = ?2 WHERE uin = ?1", uin, delta);
}

bool AddExperience(Database& db, std::int64_t uin, std::int64_t delta) {
  return AddToAccount(db, "SELECT experice FROM accounts WHERE uin = ?1",
                      "UPDATE accounts SET experice = ?2 WHERE uin = ?1", uin, delta);
}

// Adds to what is already there, so it belongs to a new player only: a second call would bring
// seed 116 from 5 to 10.
void GiveStartingGoods(Database& db, std::int64_t uin) {
  for (const auto& line : kStartingSeeds) AddSeeds(db, uin, line.id, line.count);
  for (const auto& line : kStartingWarehouse) AddToWarehouse(db, uin, line.id, line.count);
}

// The date by the clock's local time, padded with zeros to a fixed width, so that the same day
// always gives the same key and keys sort in date order.
std::string ServerDay(const Clock& clock) {
  const LocalTime t = clock.Local();
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

// The day is part of the key, so a new day starts from 0 without any reset; the rows of earlier
// days are simply not matched.
std::int64_t DailyCount(const Database& db, std::int64_t uin, const std::string& day,
                        const std::string& counter) {
  Statement query =
      db.Prepare("SELECT value FROM daily_counters WHERE uin = ?1 AND day = ?2 AND counter = ?3");
  query.BindAll(uin, day, counter);
  return query.Step() ? query.Int(0) : 0;
}

// The statement does the adding itself, with no read before it: a stored 3 and a delta of 2 become
// 5, and without a row the delta becomes the first value.
bool AddDailyCount(Database& db, std::int64_t uin, const std::string& day,
                   const std::string& counter, std::int64_t delta) {
  return db
      .Prepare(
          "INSERT INTO daily_counters (uin, day, counter, value) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT (uin, day, counter) DO UPDATE SET value = value + excluded.value")
      .BindAll(uin, day, counter, delta)
      .Run();
}

// The lines are copied out inside Read, so the caller can use them after it has ended.
std::vector<GoodsLine> WarehouseOf(World& world, std::int64_t uin) {
  std::vector<GoodsLine> lines;
  world.Read([&](const Database& db) { lines = WarehouseLines(db, uin); });
  return lines;
}

std::vector<GoodsLine> SeedsOf(World& world, std::int64_t uin) {
  std::vector<GoodsLine> lines;
  world.Read([&](const Database& db) { lines = SeedLines(db, uin); });
  return lines;
}

// Sets the count whatever it was before, and 0 removes the row. Negative counts are stopped here
// because StoreCount does not check.
bool SetWarehouseCount(World& world, std::int64_t uin, std::int64_t plant, std::int64_t count) {
  if (count < 0) return false;
  return world.Transaction(
      [&](Database& db) { return StoreCount(db, Store::kWarehouse, uin, plant, count); });
}

bool SetSeedCount(World& world, std::int64_t uin, std::int64_t seed, std::int64_t count) {
  if (count < 0) return false;
  return world.Transaction(
      [&](Database& db) { return StoreCount(db, Store::kSeeds, uin, seed, count); });
}

// Both stores are emptied in one transaction, and a failed first delete skips the second. Gold,
// charm and experience stay, as they are columns of the account.
bool ClearGoods(World& world, std::int64_t uin) {
  return world.Transaction([&](Database& db) {
    return db.Prepare("DELETE FROM warehouse WHERE uin = ?1").BindAll(uin).Run() &&
           db.Prepare("DELETE FROM seed_package WHERE uin = ?1").BindAll(uin).Run();
  });
}

}  // namespace floravin::server
