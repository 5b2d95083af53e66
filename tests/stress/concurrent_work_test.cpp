// Everything that runs at once in the program, at once, against the local server for a
// bounded time: tracker steals on the tracker lane, garden fetches that note ripening plots
// on the sweep lane, the buttons' sells, buys and refreshes on the interactive lane, the work
// cycle's timers ticking on a clock that races ahead, settings writes and log appends from
// threads of their own. Built with ThreadSanitizer (scripts/test --tsan) any race among them
// is a report and fails the run; in every build the work must end with the log, the settings
// file and the records whole.
//
// FLORAVIN_STRESS_SECONDS sets how long (default 3).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "automation/work_cycle.h"
#include "window/main_window_controls.h"
#include "base/random_source.h"
#include "base/timer_scheduler.h"
#include "gamedata/friend_list.h"
#include "gamedata/goods_sale.h"
#include "gamedata/player_profile.h"
#include "garden/garden_fetch.h"
#include "garden/harvest_steal.h"
#include "garden/seed_purchase.h"
#include "garden/tracker_rows.h"
#include "settings/ini_document.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

constexpr std::int64_t kFriends[] = {20002, 20003, 20004};
constexpr int kPlots = 12;

std::chrono::milliseconds StressTime() {
  const char* seconds = std::getenv("FLORAVIN_STRESS_SECONDS");
  const long value = seconds ? std::strtol(seconds, nullptr, 10) : 0;
  return std::chrono::seconds(value > 0 ? value : 3);
}

class FixedRandom final : public RandomSource {
 public:
  std::int64_t Between(std::int64_t low, std::int64_t) override { return low; }
};

// One kind of work: a task run on its lane again and again until the time is up (each run
// posts the next, so a lane holds one task of each stream at most).
struct Stream {
  const char* name;
  Lane lane;
  std::function<void(RunContext&)> work;
};

class ConcurrentWorkTest : public test::GameSessionTest {
 protected:
  ConcurrentWorkTest() {
    garden_.Player(kPlayer, "花匠", 1'000'000);
    garden_.SetSeeds(kPlayer, 116, 1000);
    garden_.SetGoods(kPlayer, 216, 1000);
    for (const std::int64_t number : kFriends) {
      garden_.Player(number, "阿花");
      garden_.Befriend(kPlayer, number, "同 学");
      for (int plot = 1; plot <= kPlots - 2; ++plot) {
        if (plot % 2) garden_.Ripe(number, plot, 216);
        else garden_.Sow(number, plot, 216, garden_.MinutesAgo(400));
      }
    }
    for (const std::string& box : {"好友_自动摘取", "自身_自动摘取", "自身_自动出售"})
      window_.SetChecked(box, true);
    window_.SetText(std::string(kFriendIntervalEdit), "1");
    window_.SetText(std::string(kOwnIntervalEdit), "1");
    window_.SetText(std::string(kListIntervalEdit), "1");
  }

  ~ConcurrentWorkTest() override {
    lanes_.WaitIdle();
    timers_.Stop();
  }

  void Run(const Stream& stream) {
    if (std::chrono::steady_clock::now() >= deadline_) return;
    lanes_.Post(stream.lane, [this, &stream] {
      stream.work(session_);
      ++runs_;
      Run(stream);
    });
  }

  static GardenOwner Friend(std::int64_t number) { return {number, "阿花", false}; }

  test::GardenWorld garden_{server_};
  TimerScheduler timers_{clock_};
  FixedRandom random_;
  std::chrono::steady_clock::time_point deadline_;
  std::atomic<int> runs_{0};
  std::atomic<int> turn_{0};
};

TEST_F(ConcurrentWorkTest, TrackerSweepButtonsTimersSettingsAndLogAllAtOnce) {
  const auto nextFriend = [this] {
    return kFriends[static_cast<std::size_t>(turn_++) % std::size(kFriends)];
  };
  // The friend sweep joins these as one more line when it exists:
  //   {"friend sweep", Lane::Sweep, [](RunContext& s) { FriendSweep(s); }},
  const std::vector<Stream> streams = {
      {"tracker steal", Lane::Tracker,
       [&](RunContext& s) {
         const std::int64_t number = nextFriend();
         const int plot = 1 + 2 * (turn_ % (kPlots / 2 - 1));
         TrackerRow row;
         row.friendName = "阿花";
         row.friendNumber = number;
         row.plantName = "牵牛花";
         row.plotNo = plot;
         const std::uint64_t id = AppendTrackerRow(s, row);
         ChangeTrackerRows(s, [](std::vector<TrackerRow>& rows) {
           for (TrackerRow& r : rows) r.secondsLeft -= 1;
         });
         HarvestOrSteal(s, Friend(number), plot);
         (void)TrackerRowsNow(s);
         RemoveTrackerRows(s, {id});
       }},
      {"garden fetch", Lane::Sweep,
       [&](RunContext& s) { FetchGarden(s, Friend(nextFriend()), /*trackRipening=*/true); }},
      {"sell", Lane::Interactive, [](RunContext& s) { SellGoods(s, "216", "1"); }},
      {"buy", Lane::Interactive, [](RunContext& s) { BuySeed(s, "116", "1", "牵牛花"); }},
      {"refresh", Lane::Interactive,
       [](RunContext& s) {
         FetchOwnGarden(s);
         LoadProfile(s);
       }},
  };

  WorkSteps steps;
  steps.fetchOwnGarden = [](RunContext& s) { FetchOwnGarden(s); };
  steps.loadProfile = [](RunContext& s) { LoadProfile(s); };
  steps.loadFriendList = [](RunContext& s) { LoadFriendList(s); };
  steps.trackerTick = [](RunContext& s) {
    ChangeTrackerRows(s, [](std::vector<TrackerRow>& rows) {
      for (TrackerRow& r : rows) r.secondsLeft -= 1;
    });
  };
  steps.countDownGardens = [](RunContext& s) { (void)s.records.ownGarden.Get(); };
  WorkCycle cycle(session_, timers_, steps, random_);
  cycle.InstallTimers();
  timers_.Start();

  deadline_ = std::chrono::steady_clock::now() + StressTime();
  for (const Stream& stream : streams) Run(stream);
  cycle.StartWork();

  std::atomic<bool> done{false};
  int settingsWritten = 0;
  int linesLogged = 0;
  std::vector<std::thread> threads;
  threads.emplace_back([&] {  // the clock races ahead: the work cycle's timers come due
    while (!done) {
      clock_.Advance(1000ms);
      std::this_thread::sleep_for(2ms);
    }
  });
  threads.emplace_back([&] {
    while (!done) {
      settings_.Write("软件设置", "压力测试", std::to_string(++settingsWritten));
      std::this_thread::sleep_for(1ms);
    }
  });
  threads.emplace_back([&] {
    while (!done) {
      log_.LogActivity("压力测试 " + std::to_string(++linesLogged));
      std::this_thread::sleep_for(1ms);
    }
  });

  std::this_thread::sleep_for(StressTime());
  cycle.StopWork();
  done = true;
  for (std::thread& thread : threads) thread.join();
  timers_.Stop();
  ASSERT_TRUE(lanes_.WaitIdleFor(60s)) << "work still running a minute after the end";

  // The work ran, none of it failed, and what was written is there whole.
  EXPECT_GT(runs_.load(), static_cast<int>(streams.size()));
  EXPECT_EQ(log_.Text().find("任务出错"), std::string::npos);
  int logged = 0;
  for (const std::string& line : Split(log_.Text(), "\r\n")) logged += Contains(line, "压力测试 ");
  if (linesLogged < 9000) EXPECT_EQ(logged, linesLogged);
  ASSERT_TRUE(settings_.Flush());
  EXPECT_EQ(settings_.Load().Find("软件设置", "压力测试"), std::to_string(settingsWritten));
  // The tracker's rows (the fetches add the growing plots) each have an id of their own.
  std::set<std::uint64_t> ids;
  for (const TrackerRow& row : TrackerRowsNow(session_)) {
    EXPECT_TRUE(ids.insert(row.id).second) << "two rows with id " << row.id;
  }
  std::printf("%d runs of game work, %d log lines, %d settings writes, %zu tracker rows\n",
              runs_.load(), linesLogged, settingsWritten, ids.size());
}

}  // namespace
}  // namespace floravin
