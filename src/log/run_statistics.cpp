/*
 * Records per-minute counts and figures of runs in an SQLite file and turns them into a text
 * report. In record mode Open adds a run, under which Count and Figures upsert one row per minute
 * before KeepBounded trims old rows. For reading, Minutes loads the rows in time order and
 * AddOpenings adds the first readings; Totals and PerHour then fold the rows, relying on that
 * order, and StatisticsReport prints the result. Execute, KeepBounded and AddOpenings take no lock
 * themselves: Count, Figures and Minutes call them with mutex_ held.
 */
#include "log/run_statistics.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>

namespace floravin {
namespace {

// Run at each opening for recording, hence IF NOT EXISTS throughout. The figures may be NULL,
// meaning not read in that minute, while the counts default to 0 so that an insert can name just
// the columns it has.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS runs(id INTEGER PRIMARY KEY, started INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS minutes("
    " run INTEGER NOT NULL, minute INTEGER NOT NULL,"
    " gold INTEGER, experience INTEGER, charm INTEGER,"
    " harvests INTEGER NOT NULL DEFAULT 0, harvest_units INTEGER NOT NULL DEFAULT 0,"
    " harvest_gold INTEGER NOT NULL DEFAULT 0,"
    " steals INTEGER NOT NULL DEFAULT 0, steal_units INTEGER NOT NULL DEFAULT 0,"
    " steal_gold INTEGER NOT NULL DEFAULT 0,"
    " sales INTEGER NOT NULL DEFAULT 0, sale_units INTEGER NOT NULL DEFAULT 0,"
    " sale_gold INTEGER NOT NULL DEFAULT 0,"
    " care INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY(run, minute));"
    "CREATE INDEX IF NOT EXISTS minutes_by_time ON minutes(minute);"
    // Each run's first reading, which its minute's row loses to later readings in that
    // minute. (Files written before it have no such table; their runs start at their first
    // minute's figures.)
    "CREATE TABLE IF NOT EXISTS run_openings(run INTEGER PRIMARY KEY, minute INTEGER NOT NULL,"
    " gold INTEGER, experience INTEGER, charm INTEGER);";

// The run is the primary key, so a second opening for the same run is ignored and still counts as
// success.
constexpr const char* kOpeningSql =
    "INSERT OR IGNORE INTO run_openings(run, minute, gold, experience, charm) VALUES(?,?,?,?,?)";

// Adds one event to its minute's row.
constexpr const char* kCountSql[] = {
    "INSERT INTO minutes(run, minute, harvests, harvest_units, harvest_gold) VALUES(?,?,1,?,?)"
    " ON CONFLICT(run, minute) DO UPDATE SET harvests = harvests + 1,"
    " harvest_units = harvest_units + excluded.harvest_units,"
    " harvest_gold = harvest_gold + excluded.harvest_gold",
    "INSERT INTO minutes(run, minute, steals, steal_units, steal_gold) VALUES(?,?,1,?,?)"
    " ON CONFLICT(run, minute) DO UPDATE SET steals = steals + 1,"
    " steal_units = steal_units + excluded.steal_units,"
    " steal_gold = steal_gold + excluded.steal_gold",
    "INSERT INTO minutes(run, minute, sales, sale_units, sale_gold) VALUES(?,?,1,?,?)"
    " ON CONFLICT(run, minute) DO UPDATE SET sales = sales + 1,"
    " sale_units = sale_units + excluded.sale_units,"
    " sale_gold = sale_gold + excluded.sale_gold",
    "INSERT INTO minutes(run, minute, care) VALUES(?,?,1)"
    " ON CONFLICT(run, minute) DO UPDATE SET care = care + 1",
};

// Overwrites where the count statements add: readings of 100 and then 150 gold in one minute leave
// 150. The counts already in the row stay as they are.
constexpr const char* kFiguresSql =
    "INSERT INTO minutes(run, minute, gold, experience, charm) VALUES(?,?,?,?,?)"
    " ON CONFLICT(run, minute) DO UPDATE SET gold = excluded.gold,"
    " experience = excluded.experience, charm = excluded.charm";

// SQLite reads a NULL column as 0 through sqlite3_column_int64, so the type is tested first to
// keep "not read" apart from a real zero.
std::optional<std::int64_t> ColumnOrNone(sqlite3_stmt* statement, int column) {
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(statement, column);
}

std::string LocalMinuteText(std::int64_t minute) {
  const LocalTime t = ToLocalTime(Clock::TimePoint(std::chrono::minutes(minute)));
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute);
  return buffer;
}

// Figures of 100 and 250 give "100 -> 250 (+150)". A negative change brings its own minus sign
// from to_string, so just the plus is added by hand.
std::string Change(const std::optional<std::int64_t>& first,
                   const std::optional<std::int64_t>& last) {
  if (!first || !last) return "未读到";
  const std::int64_t change = *last - *first;
  return std::to_string(*first) + " -> " + std::to_string(*last) + " (" +
         (change >= 0 ? "+" : "") + std::to_string(change) + ")";
}

}  // namespace

std::string TotalsText(const StatsTotals& t) {
  // Both ends count, so a single recorded minute gives 1. Minutes without a row in between are
  // included in the span. A firstMinute of 0 stands for no rows.
  const std::int64_t minutes = t.firstMinute == 0 ? 0 : t.lastMinute - t.firstMinute + 1;
  std::string text;
  text += "  时间: " + (t.firstMinute == 0 ? std::string("无记录")
                                           : LocalMinuteText(t.firstMinute) + " 至 " +
                                                 LocalMinuteText(t.lastMinute) + ", " +
                                                 std::to_string(minutes) + " 分钟") +
          "\n";
  text += "  收获: " + std::to_string(t.harvests) + " 次, " + std::to_string(t.harvestUnits) +
          " 件, 价值 " + std::to_string(t.harvestGold) + " 金币\n";
  text += "  偷取: " + std::to_string(t.steals) + " 次, " + std::to_string(t.stealUnits) +
          " 件, 价值 " + std::to_string(t.stealGold) + " 金币\n";
  text += "  出售: " + std::to_string(t.sales) + " 次, " + std::to_string(t.saleUnits) +
          " 件, 得 " + std::to_string(t.saleGold) + " 金币\n";
  text += "  照料: " + std::to_string(t.care) + " 次\n";
  text += "  金币: " + Change(t.firstGold, t.lastGold) + "\n";
  // What the work gained, whether or not it is gold yet (stolen goods wait in the warehouse).
  text += "  收入: 收获 " + std::to_string(t.harvestGold) + " + 偷取 " +
          std::to_string(t.stealGold) + " + 出售 " + std::to_string(t.saleGold) + " = " +
          std::to_string(t.harvestGold + t.stealGold + t.saleGold) + " 金币\n";
  text += "  经验: " + Change(t.firstExperience, t.lastExperience) + "\n";
  text += "  魅力: " + Change(t.firstCharm, t.lastCharm) + "\n";
  return text;
}

namespace {

// Pads on the left, so 42 in width 6 gets four spaces before it. A longer number is written in
// full and pushes the rest of the line to the right.
std::string Cell(std::int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Cell(const std::optional<std::int64_t>& value, int width) {
  if (value) return Cell(*value, width);
  // The width must be at least 1, since width - 1 becomes an unsigned length.
  return std::string(static_cast<std::size_t>(width - 1), ' ') + "-";
}

}  // namespace

// Compares each minute with the last hour alone, so the minutes must come in ascending order or an
// hour would appear twice. Hours without rows get no entry.
std::vector<StatsHour> PerHour(const std::vector<StatsMinute>& minutes) {
  std::vector<StatsHour> hours;
  for (const StatsMinute& m : minutes) {
    // Rounds down for minutes below zero as well: -1 gives (-1 - 59) / 60 = -1, where plain
    // division would put it in hour 0.
    const std::int64_t hour = m.minute >= 0 ? m.minute / 60 : (m.minute - 59) / 60;
    if (hours.empty() || hours.back().hour != hour) {
      hours.push_back({});
      hours.back().hour = hour;
    }
    StatsHour& h = hours.back();
    h.harvests += m.harvests;
    h.harvestUnits += m.harvestUnits;
    h.steals += m.steals;
    h.stealUnits += m.stealUnits;
    h.sales += m.sales;
    h.saleGold += m.saleGold;
    h.care += m.care;
    // Figures are levels, not amounts, so the latest reading in the hour replaces earlier ones and
    // is not added to them. A minute without a reading leaves the value alone.
    if (m.gold) h.gold = m.gold;
    if (m.experience) h.experience = m.experience;
  }
  return hours;
}

namespace {

// A figure read in a minute (if any) becomes the last one seen, and the first if none was
// (the run's opening reading, when the minute holds one).
void KeepFirstAndLast(const std::optional<std::int64_t>& figure,
                      const std::optional<std::int64_t>& opening,
                      std::optional<std::int64_t>& first, std::optional<std::int64_t>& last) {
  if (!figure) return;
  // If a run opens at 100 gold and the row of that minute ends at 150, first becomes 100 and last
  // 150; without the opening the gain of 50 would be lost.
  if (!first) first = opening ? opening : figure;
  last = figure;
}

}  // namespace

// Expects the rows oldest first, because the first and last minutes and figures are taken by
// position. With no rows firstMinute stays 0, which TotalsText prints as no record.
StatsTotals Totals(const std::vector<StatsMinute>& minutes) {
  StatsTotals t;
  for (const StatsMinute& m : minutes) {
    if (t.firstMinute == 0) t.firstMinute = m.minute;
    t.lastMinute = m.minute;
    t.harvests += m.harvests;
    t.harvestUnits += m.harvestUnits;
    t.harvestGold += m.harvestGold;
    t.steals += m.steals;
    t.stealUnits += m.stealUnits;
    t.stealGold += m.stealGold;
    t.sales += m.sales;
    t.saleUnits += m.saleUnits;
    t.saleGold += m.saleGold;
    t.care += m.care;
    KeepFirstAndLast(m.gold, m.openingGold, t.firstGold, t.lastGold);
    KeepFirstAndLast(m.experience, m.openingExperience, t.firstExperience, t.lastExperience);
    KeepFirstAndLast(m.charm, m.openingCharm, t.firstCharm, t.lastCharm);
  }
  return t;
}

std::string StatisticsReport(const std::vector<StatsMinute>& lastRun,
                             const std::vector<StatsMinute>& allRuns) {
  std::string text = "本次运行";
  if (!lastRun.empty()) text += " (第 " + std::to_string(lastRun.front().run) + " 次)";
  text += ":\n" + TotalsText(Totals(lastRun));
  text += "\n每小时:\n";
  text += "  时段                收获   件数   偷取   件数   出售   得金币   照料       金币       经验\n";
  for (const StatsHour& h : PerHour(lastRun)) {
    // The widths here must be changed together with the heading line above. An hour without a gold
    // or experience reading shows "-" in that column.
    text += "  " + LocalMinuteText(h.hour * 60) + Cell(h.harvests, 6) + Cell(h.harvestUnits, 7) +
            Cell(h.steals, 7) + Cell(h.stealUnits, 7) + Cell(h.sales, 7) + Cell(h.saleGold, 9) +
            Cell(h.care, 7) + Cell(h.gold, 11) + Cell(h.experience, 11) + "\n";
  }
  text += "\n所有运行合计:\n" + TotalsText(Totals(allRuns));
  return text;
}

std::unique_ptr<RunStatistics> RunStatistics::Open(const std::filesystem::path& path,
                                                   const Clock& clock, Mode mode,
                                                   std::string* error, std::int64_t maxRows) {
  // The reason arrives as a std::string, copied from SQLite's own buffer before the handle is
  // closed. Pass a null db when something else already owns the handle.
  auto fail = [&](sqlite3* db, const std::string& why) -> std::unique_ptr<RunStatistics> {
    if (error) *error = "统计数据 " + path.string() + ": " + why;
    if (db) sqlite3_close(db);
    return nullptr;
  };
  sqlite3* db = nullptr;
  // The read-only mode does not create a missing file, so asking for a report leaves no empty
  // database behind.
  const int flags = mode == Mode::kRecord ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                          : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.string().c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, and it has to be closed; db is
    // null when it could not allocate one.
    return fail(db, db ? sqlite3_errmsg(db) : "无法打开");
  }
  // Waits up to two seconds for a lock held by another connection before a statement fails as
  // busy.
  sqlite3_busy_timeout(db, 2000);
  if (mode == Mode::kRecord) {
    // Every event is its own transaction; with the write-ahead log a commit is on disk
    // before the call returns, as far as a killed process is concerned.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr,
                     nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
      return fail(db, sqlite3_errmsg(db));
    }
  } else {
    // Opening does not yet read the file, so this query is what shows whether it is a database
    // with a minutes table.
    sqlite3_stmt* check = nullptr;
    const bool ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM minutes", -1, &check,
                                       nullptr) == SQLITE_OK &&
                    sqlite3_step(check) == SQLITE_ROW;
    sqlite3_finalize(check);
    if (!ok) return fail(db, sqlite3_errmsg(db));
  }
  // From here stats owns db and closes it in its destructor.
  std::unique_ptr<RunStatistics> stats(new RunStatistics(db, clock, maxRows));
  if (mode == Mode::kRecord) {
    const auto started = std::chrono::duration_cast<std::chrono::seconds>(
                             clock.Now().time_since_epoch())
                             .count();
    // The handle is not passed to fail, because stats closes it on the way out; passing it would
    // close it twice.
    if (!stats->Execute("INSERT INTO runs(started) VALUES(?)", {started}))
      return fail(nullptr, stats->lastError_);
    // The id column is an INTEGER PRIMARY KEY and thus the rowid, so this is the new run's id. It
    // is set in record mode alone, and Count and Figures do nothing while it is 0.
    stats->run_ = sqlite3_last_insert_rowid(db);
  }
  return stats;
}

// Takes over the handle. A bound below 1 is raised to 1, so that KeepBounded cannot empty the
// table.
RunStatistics::RunStatistics(sqlite3* db, const Clock& clock, std::int64_t maxRows)
    : db_(db), clock_(clock), maxRows_(std::max<std::int64_t>(maxRows, 1)) {}

RunStatistics::~RunStatistics() { sqlite3_close(db_); }

std::int64_t RunStatistics::NowMinute() const {
  return std::chrono::duration_cast<std::chrono::minutes>(clock_.Now().time_since_epoch())
      .count();
}

// Runs a statement that returns no rows; a row would count as failure, since SQLITE_DONE is
// expected. The values fill the placeholders in order.
bool RunStatistics::Execute(const char* sql, const std::vector<std::int64_t>& values) {
  sqlite3_stmt* statement = nullptr;
  bool ok = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; ok && i < values.size(); ++i)
    ok = sqlite3_bind_int64(statement, static_cast<int>(i + 1), values[i]) == SQLITE_OK;
  ok = ok && sqlite3_step(statement) == SQLITE_DONE;
  // Read before the statement is finalized and the connection used again. A later success does not
  // clear it, so LastError gives the latest failure.
  if (!ok) lastError_ = sqlite3_errmsg(db_);
  sqlite3_finalize(statement);
  return ok;
}

void RunStatistics::KeepBounded(std::int64_t minute) {
  // Within one minute a run adds at most one row, so the table is trimmed once per minute and not
  // at each event.
  if (minute == lastMinute_) return;
  lastMinute_ = minute;
  // A new minute may have made one row too many: drop the oldest beyond the bound.
  Execute(
      "DELETE FROM minutes WHERE rowid IN (SELECT rowid FROM minutes ORDER BY minute, run"
      " LIMIT max(0, (SELECT count(*) FROM minutes) - ?))",
      {maxRows_});
}

void RunStatistics::Count(RunEvent event, std::int64_t units, std::int64_t gold) {
  // The event's number picks the statement, so kCountSql must keep the order of RunEvent.
  const auto index = static_cast<std::size_t>(event);
  if (index >= std::size(kCountSql) || run_ == 0) return;
  std::lock_guard lock(mutex_);
  const std::int64_t minute = NowMinute();
  if (event == RunEvent::kCare) {
    // The care statement has two placeholders; binding units and gold as well would fail and the
    // event would not be stored.
    Execute(kCountSql[index], {run_, minute});
  } else {
    Execute(kCountSql[index], {run_, minute, units, gold});
  }
  KeepBounded(minute);
}

void RunStatistics::Figures(std::int64_t gold, std::int64_t experience, std::int64_t charm) {
  if (run_ == 0) return;
  std::lock_guard lock(mutex_);
  // One minute value serves both statements below. AddOpenings finds the row by run and minute, so
  // an opening filed under a different minute could miss it.
  const std::int64_t minute = NowMinute();
  // The run's first reading is written once; every later one only to its minute's row.
  if (!openingKept_) openingKept_ = Execute(kOpeningSql, {run_, minute, gold, experience, charm});
  Execute(kFiguresSql, {run_, minute, gold, experience, charm});
  KeepBounded(minute);
}

std::optional<std::int64_t> RunStatistics::LastRun() const {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* statement = nullptr;
  std::optional<std::int64_t> run;
  // An aggregate over an empty table still gives one row, holding NULL, which ColumnOrNone turns
  // into no run. Runs that have no minute rows are not found here.
  if (sqlite3_prepare_v2(db_, "SELECT max(run) FROM minutes", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    run = ColumnOrNone(statement, 0);
  }
  sqlite3_finalize(statement);
  return run;
}

std::vector<StatsMinute> RunStatistics::Minutes(std::optional<std::int64_t> run) const {
  std::lock_guard lock(mutex_);
  const char* sql =
      "SELECT run, minute, gold, experience, charm, harvests, harvest_units, harvest_gold,"
      " steals, steal_units, steal_gold, sales, sale_units, sale_gold, care FROM minutes"
      " WHERE ?1 IS NULL OR run = ?1 ORDER BY minute, run";
  std::vector<StatsMinute> minutes;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return minutes;
  // Left unbound, ?1 is NULL and the WHERE clause lets the rows of all runs through.
  if (run) sqlite3_bind_int64(statement, 1, *run);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    StatsMinute m;
    m.run = sqlite3_column_int64(statement, 0);
    m.minute = sqlite3_column_int64(statement, 1);
    m.gold = ColumnOrNone(statement, 2);
    m.experience = ColumnOrNone(statement, 3);
    m.charm = ColumnOrNone(statement, 4);
    std::int64_t* counts[] = {&m.harvests, &m.harvestUnits, &m.harvestGold, &m.steals,
                              &m.stealUnits, &m.stealGold,  &m.sales,       &m.saleUnits,
                              &m.saleGold,  &m.care};
    int column = 5;
    // The pointers above must stay in the order of the SELECT list, which starts the counts at
    // column 5 and ends with care at column 14.
    for (std::int64_t* count : counts) *count = sqlite3_column_int64(statement, column++);
    minutes.push_back(m);
  }
  sqlite3_finalize(statement);
  // Runs after the first statement is finalized and still under the lock, so no Count or Figures
  // on this object comes between the two queries.
  AddOpenings(run, minutes);
  return minutes;
}

void RunStatistics::AddOpenings(std::optional<std::int64_t> run,
                                std::vector<StatsMinute>& minutes) const {
  const char* sql =
      "SELECT run, minute, gold, experience, charm FROM run_openings WHERE ?1 IS NULL OR run = ?1";
  sqlite3_stmt* statement = nullptr;
  // A file from before the openings were kept has no such table: nothing to add.
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) return;
  if (run) sqlite3_bind_int64(statement, 1, *run);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const std::int64_t openingRun = sqlite3_column_int64(statement, 0);
    const std::int64_t openingMinute = sqlite3_column_int64(statement, 1);
    // The minutes are in (minute, run) order.
    auto at = std::lower_bound(minutes.begin(), minutes.end(), openingMinute,
                               [](const StatsMinute& m, std::int64_t minute) {
                                 // Compares the minute alone and so lands on its first row; the
                                 // loop below then steps past rows of other runs that share the
                                 // minute.
                                 return m.minute < minute;
                               });
    while (at != minutes.end() && at->minute == openingMinute && at->run != openingRun) ++at;
    // Its minute may have gone past the bound.
    if (at == minutes.end() || at->minute != openingMinute) continue;
    // Kept beside the row's own figures, which hold the last reading of that minute, so that
    // Totals can use both.
    at->openingGold = ColumnOrNone(statement, 2);
    at->openingExperience = ColumnOrNone(statement, 3);
    at->openingCharm = ColumnOrNone(statement, 4);
  }
  sqlite3_finalize(statement);
}

std::string RunStatistics::LastError() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

}  // namespace floravin
