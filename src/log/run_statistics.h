#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/run_events.h"

struct sqlite3;

// The run statistics: per run of the program, one row per minute in which something happened,
// with the player's gold, experience and charm as last read and how many harvests, steals,
// sales and care actions the minute saw. Kept in an SQLite file in the data folder, each
// event committed on its own (a kill loses nothing already recorded), and bounded: past
// maxRows rows the oldest minutes are dropped.
namespace floravin {

inline constexpr std::string_view kRunStatisticsFileName = "statistics.sqlite";

// One minute of one run.
struct StatsMinute {
  std::int64_t run = 0;
  std::int64_t minute = 0;  // Unix time in whole minutes
  std::optional<std::int64_t> gold;
  std::optional<std::int64_t> experience;
  std::optional<std::int64_t> charm;
  std::int64_t harvests = 0, harvestUnits = 0, harvestGold = 0;
  std::int64_t steals = 0, stealUnits = 0, stealGold = 0;
  std::int64_t sales = 0, saleUnits = 0, saleGold = 0;
  std::int64_t care = 0;
  // In the minute of a run's first reading: that reading. Later readings in the same minute
  // replace gold, experience and charm above, and the run's start would be lost with it.
  std::optional<std::int64_t> openingGold, openingExperience, openingCharm;
  friend bool operator==(const StatsMinute&, const StatsMinute&) = default;
};

// The minutes of one hour added up; the figures are the last ones read in that hour.
struct StatsHour {
  std::int64_t hour = 0;  // Unix time in whole hours
  std::int64_t harvests = 0, harvestUnits = 0;
  std::int64_t steals = 0, stealUnits = 0;
  std::int64_t sales = 0, saleGold = 0;
  std::int64_t care = 0;
  std::optional<std::int64_t> gold;
  std::optional<std::int64_t> experience;
  friend bool operator==(const StatsHour&, const StatsHour&) = default;
};

struct StatsTotals {
  std::int64_t firstMinute = 0, lastMinute = 0;  // 0 when there are no minutes
  std::int64_t harvests = 0, harvestUnits = 0, harvestGold = 0;
  std::int64_t steals = 0, stealUnits = 0, stealGold = 0;
  std::int64_t sales = 0, saleUnits = 0, saleGold = 0;
  std::int64_t care = 0;
  // The first and the last figures read (the first: a run's opening reading, see StatsMinute).
  std::optional<std::int64_t> firstGold, lastGold;
  std::optional<std::int64_t> firstExperience, lastExperience;
  std::optional<std::int64_t> firstCharm, lastCharm;
  friend bool operator==(const StatsTotals&, const StatsTotals&) = default;
};

// The minutes (in time order) added up per hour, one entry per hour that has minutes.
std::vector<StatsHour> PerHour(const std::vector<StatsMinute>& minutes);
StatsTotals Totals(const std::vector<StatsMinute>& minutes);
// The totals as lines of text: time span, harvests, steals, sales, care, gold from the first to
// the last reading, the income (harvest value + steal value + gold from sales), and experience
// and charm from the first to the last reading.
std::string TotalsText(const StatsTotals& totals);
// What --stats prints: the totals of the last run, its hours, and the totals of all runs.
std::string StatisticsReport(const std::vector<StatsMinute>& lastRun,
                             const std::vector<StatsMinute>& allRuns);

class RunStatistics final : public RunEvents {
 public:
  static constexpr std::int64_t kDefaultMaxRows = 200000;  // about 139 days of busy minutes

  // Opens (creating it and its tables when missing) the file at path. Recording starts a new
  // run; reading only opens what is there (a missing file is an error then).
  enum class Mode { kRecord, kRead };
  static std::unique_ptr<RunStatistics> Open(const std::filesystem::path& path,
                                             const Clock& clock, Mode mode,
                                             std::string* error = nullptr,
                                             std::int64_t maxRows = kDefaultMaxRows);
  ~RunStatistics() override;
  RunStatistics(const RunStatistics&) = delete;
  RunStatistics& operator=(const RunStatistics&) = delete;

  // Recording (thread-safe). A write that fails is dropped; LastError says why.
  void Count(RunEvent event, std::int64_t units, std::int64_t gold) override;
  void Figures(std::int64_t gold, std::int64_t experience, std::int64_t charm) override;

  // The run being recorded (0 when only reading).
  std::int64_t CurrentRun() const { return run_; }
  // The newest run that has minutes, if any.
  std::optional<std::int64_t> LastRun() const;
  // The minutes of one run, or of all runs, in time order.
  std::vector<StatsMinute> Minutes(std::optional<std::int64_t> run = std::nullopt) const;
  std::string LastError() const;

 private:
  // Puts each run's opening reading into the minute it was read in.
  void AddOpenings(std::optional<std::int64_t> run, std::vector<StatsMinute>& minutes) const;
  RunStatistics(sqlite3* db, const Clock& clock, std::int64_t maxRows);
  bool Execute(const char* sql, const std::vector<std::int64_t>& values);
  void KeepBounded(std::int64_t minute);
  std::int64_t NowMinute() const;

  mutable std::mutex mutex_;
  sqlite3* db_;
  const Clock& clock_;
  const std::int64_t maxRows_;
  std::int64_t run_ = 0;
  std::int64_t lastMinute_ = 0;
  // Whether this run's opening reading is in run_openings.
  bool openingKept_ = false;
  std::string lastError_;
};

}  // namespace floravin
