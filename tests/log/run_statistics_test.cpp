// The run statistics: events become one row per minute, added up per hour and in totals;
// the file is bounded and keeps every committed event through a kill.
#include "log/run_statistics.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

// 2026-12-14 04:10:00 UTC: minute 29 953 690.
constexpr std::int64_t kStartMinute = 29953690;

class RunStatisticsTest : public ::testing::Test {
 protected:
  RunStatisticsTest() : clock_(Clock::TimePoint(std::chrono::minutes(kStartMinute))) {}

  std::unique_ptr<RunStatistics> Record(std::int64_t maxRows = RunStatistics::kDefaultMaxRows) {
    std::string error;
    auto stats = RunStatistics::Open(path_, clock_, RunStatistics::Mode::kRecord, &error,
                                     maxRows);
    EXPECT_NE(stats, nullptr) << error;
    return stats;
  }

  testing::TempFolder folder_;
  std::filesystem::path path_ = folder_.Path() / "statistics.sqlite";
  ManualClock clock_;
};

TEST_F(RunStatisticsTest, EventsBecomeMinutesHoursAndTotals) {
  auto stats = Record();
  stats->Figures(5000, 300, 10);
  stats->Count(RunEvent::kHarvest, 20, 120);
  clock_.Advance(30s);  // the same minute
  stats->Count(RunEvent::kSteal, 2, 12);
  stats->Count(RunEvent::kSteal, 4, 400);
  clock_.Advance(90s);  // minute +2
  stats->Count(RunEvent::kSale, 20, 120);
  stats->Count(RunEvent::kCare, 1, 0);
  clock_.Advance(58min);  // minute +60: the next hour
  stats->Figures(5652, 325, 11);
  stats->Count(RunEvent::kHarvest, 18, 1044);

  StatsMinute first{.run = 1, .minute = kStartMinute, .gold = 5000, .experience = 300,
                    .charm = 10};
  first.openingGold = 5000, first.openingExperience = 300, first.openingCharm = 10;
  first.harvests = 1, first.harvestUnits = 20, first.harvestGold = 120;
  first.steals = 2, first.stealUnits = 6, first.stealGold = 412;
  StatsMinute second{.run = 1, .minute = kStartMinute + 2};
  second.sales = 1, second.saleUnits = 20, second.saleGold = 120, second.care = 1;
  StatsMinute third{.run = 1, .minute = kStartMinute + 60, .gold = 5652, .experience = 325,
                    .charm = 11};
  third.harvests = 1, third.harvestUnits = 18, third.harvestGold = 1044;
  const std::vector<StatsMinute> minutes = stats->Minutes(stats->CurrentRun());
  EXPECT_EQ(minutes, (std::vector<StatsMinute>{first, second, third}));

  // 04:10 to 05:10 UTC: the hours 499 228 and 499 229.
  StatsHour h1{.hour = 499228, .harvests = 1, .harvestUnits = 20, .steals = 2,
               .stealUnits = 6, .sales = 1, .saleGold = 120, .care = 1, .gold = 5000,
               .experience = 300};
  StatsHour h2{.hour = 499229, .harvests = 1, .harvestUnits = 18, .gold = 5652,
               .experience = 325};
  EXPECT_EQ(PerHour(minutes), (std::vector<StatsHour>{h1, h2}));

  const StatsTotals totals = Totals(minutes);
  EXPECT_EQ(totals.firstMinute, kStartMinute);
  EXPECT_EQ(totals.lastMinute, kStartMinute + 60);
  EXPECT_EQ(totals.harvests, 2);
  EXPECT_EQ(totals.harvestUnits, 38);
  EXPECT_EQ(totals.harvestGold, 1164);
  EXPECT_EQ(totals.steals, 2);
  EXPECT_EQ(totals.stealGold, 412);
  EXPECT_EQ(totals.sales, 1);
  EXPECT_EQ(totals.care, 1);
  EXPECT_EQ(totals.firstGold, 5000);
  EXPECT_EQ(totals.lastGold, 5652);
  EXPECT_EQ(totals.lastCharm, 11);

  // A second run is a run of its own; all runs together add up both.
  stats.reset();
  clock_.Advance(5min);
  auto again = Record();
  EXPECT_EQ(again->CurrentRun(), 2);
  again->Count(RunEvent::kSteal, 1, 100);
  EXPECT_EQ(again->LastRun(), 2);
  EXPECT_EQ(again->Minutes(2).size(), 1u);
  EXPECT_EQ(Totals(again->Minutes()).steals, 3);
}

// A run gains most in its first minute (the first sweep): its start is the first reading,
// not the last one of that minute, in the totals and in what --stats prints.
TEST_F(RunStatisticsTest, ARunStartsAtItsFirstReadingNotAtItsFirstMinutesLast) {
  auto stats = Record();
  stats->Figures(5000, 1200, 0);
  clock_.Advance(20s);
  stats->Figures(5000, 1800, 2);  // the same minute, after the sweep's care
  clock_.Advance(5min);
  stats->Figures(5300, 1830, 3);
  const StatsTotals totals = Totals(stats->Minutes(stats->CurrentRun()));
  EXPECT_EQ(totals.firstExperience, 1200);
  EXPECT_EQ(totals.lastExperience, 1830);
  EXPECT_EQ(totals.firstCharm, 0);
  const std::string text = TotalsText(totals);
  EXPECT_NE(text.find("经验: 1200 -> 1830 (+630)"), std::string::npos) << text;
  EXPECT_NE(text.find("金币: 5000 -> 5300 (+300)"), std::string::npos) << text;

  // A second run has an opening of its own; all runs together start at the first one's.
  stats.reset();
  clock_.Advance(10min);
  auto again = Record();
  again->Figures(5300, 1830, 3);
  again->Figures(5400, 1900, 3);
  EXPECT_EQ(Totals(again->Minutes(again->CurrentRun())).firstExperience, 1830);
  EXPECT_EQ(Totals(again->Minutes()).firstExperience, 1200);
}

// A file written before the openings were kept reads as before: a run starts at its first
// minute's figures, and recording into it goes on.
TEST_F(RunStatisticsTest, AFileWithoutOpeningsStillReadsAndRecords) {
  {
    auto stats = Record();
    stats->Figures(5000, 1200, 0);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.string().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE run_openings", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  std::string error;
  auto reader = RunStatistics::Open(path_, clock_, RunStatistics::Mode::kRead, &error);
  ASSERT_NE(reader, nullptr) << error;
  EXPECT_EQ(Totals(reader->Minutes()).firstExperience, 1200);
  reader.reset();
  clock_.Advance(2min);
  auto stats = Record();
  stats->Figures(5100, 1300, 1);
  EXPECT_EQ(Totals(stats->Minutes()).firstExperience, 1200);
  EXPECT_EQ(Totals(stats->Minutes()).lastExperience, 1300);
}

TEST_F(RunStatisticsTest, ReportPrintsTotalsAndHours) {
  auto stats = Record();
  stats->Figures(5000, 300, 10);
  stats->Count(RunEvent::kHarvest, 20, 120);
  stats->Count(RunEvent::kSteal, 2, 12);
  clock_.Advance(61min);
  stats->Figures(5132, 325, 11);
  const auto minutes = stats->Minutes(1);
  const std::string report = StatisticsReport(minutes, minutes);
  EXPECT_NE(report.find("本次运行 (第 1 次):\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  收获: 1 次, 20 件, 价值 120 金币\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  偷取: 1 次, 2 件, 价值 12 金币\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  金币: 5000 -> 5132 (+132)\n"
                        "  收入: 收获 120 + 偷取 12 + 出售 0 = 132 金币\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  经验: 300 -> 325 (+25)\n"), std::string::npos) << report;
  // 12:10 and 13:11 in Shanghai (the tests' time zone): two hour rows.
  EXPECT_NE(report.find("  2026-12-14 12:00     1     20      1      2      0        0      0"
                        "       5000        300\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("  2026-12-14 13:00     0      0      0      0      0        0      0"
                        "       5132        325\n"),
            std::string::npos)
      << report;
}

TEST_F(RunStatisticsTest, OldestMinutesGoPastTheBound) {
  auto stats = Record(3);
  for (int i = 0; i < 5; ++i) {
    stats->Count(RunEvent::kCare, 1, 0);
    clock_.Advance(1min);
  }
  const auto minutes = stats->Minutes();
  ASSERT_EQ(minutes.size(), 3u);
  EXPECT_EQ(minutes.front().minute, kStartMinute + 2);
  EXPECT_EQ(minutes.back().minute, kStartMinute + 4);
}

TEST_F(RunStatisticsTest, UnreadableFilesAreToldNotFatal) {
  std::string error;
  // Reading a file that is not there, or is no database.
  EXPECT_EQ(RunStatistics::Open(path_, clock_, RunStatistics::Mode::kRead, &error), nullptr);
  EXPECT_NE(error.find(path_.string()), std::string::npos);
  {
    std::FILE* f = std::fopen(path_.c_str(), "w");
    std::fputs("this is no database, just some text that happens to be long enough.", f);
    std::fclose(f);
  }
  error.clear();
  EXPECT_EQ(RunStatistics::Open(path_, clock_, RunStatistics::Mode::kRecord, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

// A child records as fast as it can and tells the parent each committed event; the parent
// kills it with SIGKILL in the middle. Every event told must be in the file, and the file
// must be whole.
TEST_F(RunStatisticsTest, CommittedEventsSurviveAKill) {
  Record().reset();  // the file and its tables exist before the child starts
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    SystemClock& clock = SystemClock::Instance();
    auto stats = RunStatistics::Open(path_, clock, RunStatistics::Mode::kRecord);
    if (!stats) _exit(3);
    for (;;) {
      stats->Count(RunEvent::kHarvest, 1, 6);
      const char byte = 1;
      if (write(pipeFds[1], &byte, 1) != 1) _exit(4);
    }
  }
  close(pipeFds[1]);
  std::int64_t told = 0;
  char buffer[64];
  while (told < 300) {
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    ASSERT_GT(n, 0) << "the child ended early";
    told += n;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  // Whatever the pipe still holds was committed too.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) told += n;
  close(pipeFds[0]);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);

  std::string error;
  auto stats = RunStatistics::Open(path_, clock_, RunStatistics::Mode::kRead, &error);
  ASSERT_NE(stats, nullptr) << error;
  const StatsTotals totals = Totals(stats->Minutes());
  EXPECT_GE(totals.harvests, told);
  EXPECT_EQ(totals.harvestGold, totals.harvests * 6);
}

}  // namespace
}  // namespace floravin
