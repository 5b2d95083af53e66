// Two timings of the work cycle under load, printed as figures (a timed program, not a
// Google Benchmark; scripts/bench runs it with the others):
//  1. steal lateness: how long after its due tick a tracked steal reaches the server while a
//     friend sweep waits on a slow server (each garden answer held back 3 s);
//  2. GUI gap: the longest gap between the ticks of a 1 ms timer on the GUI thread while a
//     sweep over 500 friends runs with the main window open (offscreen unless a platform is
//     chosen), every garden and tracker row drawn as it comes;
//  3. own-plot lateness: during the slow sweep of 1, ten own plots ripen two seconds apart,
//     guarded by the tracker; how long after its ripening second each harvest reaches the
//     server (the server runs on this machine's clock).
// Both sweeps read gardens ahead as the program does by default.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "program/headless_dialogs.h"
#include "automation/friend_sweep.h"
#include "automation/garden_countdown.h"
#include "automation/ripening_tracker.h"
#include "automation/work_cycle.h"
#include "base/clock.h"
#include "window/control_layout.h"
#include "base/random_source.h"
#include "base/run_context.h"
#include "window/window_state.h"
#include "base/shell_opener.h"
#include "base/task_lanes.h"
#include "base/timer_scheduler.h"
#include "gamedata/friend_list.h"
#include "garden/garden_fetch.h"
#include "garden/tracker_rows.h"
#include "qt/main_window.h"
#include "log/activity_log.h"
#include "net/cookie_jar.h"
#include "net/http_client.h"
#include "server/local_game_server.h"
#include "friends_world.h"
#include "server/world/friends.h"
#include "server/world/garden.h"
#include "server/world/plant_growth.h"
#include "settings/settings_file.h"
#include "window/main_window_layout.h"

namespace {

using namespace floravin;
using namespace std::chrono_literals;

constexpr std::int64_t kPlayer = 10001;
constexpr std::int64_t kFirstFriend = 30001;
constexpr int kFriends = 500;
constexpr int kSlowFriends = 12;  // the sweep of the lateness figure
constexpr std::string_view kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";
constexpr std::string_view kStealPath = "/cgi-bin/rosary0904_steal";
constexpr std::int64_t kMorningGlory = 216;
constexpr auto kGardenAnswerDelay = std::chrono::milliseconds(8);

class BenchProgram final : public ProgramControl {
 public:
  void RemoveTrayIcon() override {}
  void EndProgram(int) override { ending = true; }
  bool Ending() const override { return ending; }
  std::atomic<bool> ending{false};
};

class NoShell final : public ShellOpener {
 public:
  bool OpenWithShell(const std::string&, const std::string&, int) override { return false; }
};

class LowRandom final : public RandomSource {
 public:
  std::int64_t Between(std::int64_t low, std::int64_t) override { return low; }
};

// The own plots of the guard's figure: plot i (1 to 10) ripens kOwnFirstRipe + 2 i seconds
// after the world was built.
constexpr int kOwnPlots = 10;
constexpr std::int64_t kOwnFirstRipe = 6;
constexpr std::string_view kGainPath = "/cgi-bin/rosary0904_gain";

// The player and kFriends friends, each friend with a few growing plots and a ripe one (4);
// the player's own plots 1 to 10 ripen one every two seconds from kOwnFirstRipe on.
bool BuildWorld(server::World& world, std::int64_t now) {
  const std::int64_t ripeSeconds = server::GrowthOf(kMorningGlory).RipeSeconds();
  return bench::BuildFriendsWorld(
             world,
             {kPlayer, kFirstFriend, kFriends, 4, kMorningGlory,
              [now, ripeSeconds](int n, int plotNo) {
                return plotNo == 4 ? now - ripeSeconds - 60 : now - 60 * (n % 500) - plotNo * 600;
              }},
             now) &&
         world.Transaction([&](server::Database& db) {
           for (int plotNo = 1; plotNo <= kOwnPlots; ++plotNo) {
             auto plot = server::LoadPlot(db, kPlayer, plotNo);
             if (!plot) return false;
             plot->plant = kMorningGlory;
             plot->sownAt = now - ripeSeconds + kOwnFirstRipe + 2 * plotNo;
             if (!server::StorePlot(db, kPlayer, *plot)) return false;
           }
           return true;
         });
}

double UnixNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Notes when each own plot's harvest reaches the server (the last one per plot: a try that
// came before the ripening second is refused and tried again).
class GainWatch {
 public:
  explicit GainWatch(server::LocalGameServer& server) : server_(server) {
    thread_ = std::thread([this] {
      std::size_t seen = 0;
      while (!done_) {
        const std::size_t count = server_.requests().CountTo(kGainPath);
        if (count > seen) {
          const double at = UnixNow();
          seen = count;
          if (const auto last = server_.requests().LastTo(kGainPath)) {
            const auto soil = last->body.find("soilno=");
            if (soil != std::string::npos) {
              std::lock_guard lock(mutex_);
              arrivals_[std::stoi(last->body.substr(soil + 7))] = at;
            }
          }
        }
        std::this_thread::sleep_for(500us);
      }
    });
  }
  ~GainWatch() {
    done_ = true;
    thread_.join();
  }
  std::map<int, double> Arrivals() {
    std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  server::LocalGameServer& server_;
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::map<int, double> arrivals_;
  std::thread thread_;
};

// The processor time the calling thread has used so far.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Figures {
  std::vector<double> latenessMs;
  std::vector<double> ownLatenessMs;  // own plots: harvest at the server − ripening second
  double longestGuiGapMs = 0;
  // The GUI thread's own work in the longest gap, and the most it did between two ticks: on
  // a busy machine a gap also holds the time the thread waited for a processor.
  double longestGapWorkMs = 0;
  double longestGuiWorkMs = 0;
  long guiTicks = 0;
  double sweepSeconds = 0;
};

// Watches the server's record until count steals have arrived (or limit has passed); the
// clock's tick count then.
std::int64_t WaitForSteal(server::LocalGameServer& server, const Clock& clock, std::size_t count,
                          std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (server.requests().CountTo(kStealPath) < count && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(200us);
  }
  return clock.TickMs();
}

void MeasureLateness(RunContext& session, server::LocalGameServer& server, const Clock& clock,
                     std::int64_t worldBuilt, Figures& figures) {
  FriendList all = session.records.friends.Get();
  FriendList slow = all;
  slow.friends.resize(std::min<std::size_t>(slow.friends.size(), kSlowFriends));
  session.records.friends.Set(slow);
  server.knobs().Delay(3s, std::string(kFriendGardenPath));

  TimerScheduler timers(clock);
  LowRandom random;
  WorkSteps steps;
  steps.friendSweep = FriendSweep;
  steps.trackerTick = TrackerTick;
  WorkCycle cycle(session, timers, steps, random);
  GainWatch gains(server);
  cycle.InstallTimers();
  timers.Start();
  cycle.StartWork();
  // The own garden read once, the tracker's ticks already running as in the program: its
  // growing plots become guarded rows of the tracker.
  FetchOwnGarden(session);

  // Friends at the end of the full list (not in the slow sweep) have ripe plots to steal.
  for (int sample = 0; sample < 10; ++sample) {
    std::this_thread::sleep_for(1700ms + std::chrono::milliseconds(137 * sample % 900));
    const FriendEntry& target = all.friends[all.friends.size() - 1 - static_cast<std::size_t>(sample)];
    TrackerRow row;
    row.friendName = target.nickname;
    row.friendNumber = target.number;
    row.plantName = "牵牛花";
    row.plotNo = 4;
    row.secondsLeft = 2;
    std::optional<std::int64_t> due;
    for (;;) {
      const auto before = timers.NextDue(kTrackerTimer);
      const std::uint64_t id = AppendTrackerRow(session, row);
      const auto after = timers.NextDue(kTrackerTimer);
      if (before == after) {
        due = after;
        break;
      }
      // A tick came in between: which one counts the row to 1 is not known; again.
      RemoveTrackerRows(session, {id});
    }
    const std::size_t stealsBefore = server.requests().CountTo(kStealPath);
    const std::int64_t arrived = WaitForSteal(server, clock, stealsBefore + 1, 10s);
    if (server.requests().CountTo(kStealPath) > stealsBefore && due) {
      figures.latenessMs.push_back(static_cast<double>(arrived - *due));
    }
  }
  // The last own plot ripens a little after the steals' samples.
  const auto until = std::chrono::steady_clock::now() + 40s;
  while (gains.Arrivals().size() < static_cast<std::size_t>(kOwnPlots) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(50ms);
  }
  cycle.StopWork();
  timers.Stop();
  session.lanes.WaitIdle();
  server.knobs().Clear();
  session.records.friends.Set(all);
  for (const auto& [plotNo, at] : gains.Arrivals()) {
    const double ripe = static_cast<double>(worldBuilt + kOwnFirstRipe + 2 * plotNo);
    figures.ownLatenessMs.push_back((at - ripe) * 1000.0);
  }
}

void MeasureGuiGap(RunContext& session, server::LocalGameServer& server, WindowState& window, ActivityLog& log, const Clock& clock,
                   Figures& figures) {
  // The program's once-a-second work goes on meanwhile: the tracker and the gardens' countdown.
  TimerScheduler timers(clock);
  timers.Add(std::string(kTrackerTimer), 1000, [&session] {
    session.lanes.PostUnique(Lane::Tracker, std::string(kTrackerTimer), [&session] { TrackerTick(session); });
  });
  timers.Add("时钟_显示计算", 1000, [&session] { CountDownGardens(session); });
  timers.Start();
  HeadlessDialogs dialogs;
  NoShell shell;
  MainWindow main(window, log, dialogs, shell);
  main.show();
  QApplication::processEvents();

  QElapsedTimer elapsed;
  elapsed.start();
  qint64 last = -1;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  double lastWorkMs = -1;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = elapsed.nsecsElapsed();
    const double workMs = ThreadCpuMs();
    if (last >= 0) {
      const double gapMs = (now - last) / 1e6;
      if (gapMs > figures.longestGuiGapMs) {
        figures.longestGuiGapMs = gapMs;
        figures.longestGapWorkMs = workMs - lastWorkMs;
      }
      figures.longestGuiWorkMs = std::max(figures.longestGuiWorkMs, workMs - lastWorkMs);
    }
    last = now;
    lastWorkMs = workMs;
    ++figures.guiTicks;
  });

  // The sweep runs as while working: a run not at work would end it after one friend.
  session.work.Start();
  // Every garden answer takes a few milliseconds, as a real server's would at the least, so
  // the tracker counts its growing list down a few times while the sweep runs.
  server.knobs().Delay(kGardenAnswerDelay, std::string(kFriendGardenPath));
  std::atomic<bool> done{false};
  const auto started = std::chrono::steady_clock::now();
  session.lanes.Post(Lane::Sweep, [&] {
    FriendSweep(session);
    done = true;
  });
  ticker.start();
  QTimer stopper;
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    if (done) QApplication::quit();
  });
  stopper.start(20);
  QApplication::exec();
  figures.sweepSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ticker.stop();
  timers.Stop();
  server.knobs().Clear();
}

// The machine's one-minute load average, as the figures depend on it.
std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string oneMinute;
  file >> oneMinute;
  return oneMinute.empty() ? "unknown" : oneMinute;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const Clock& clock = SystemClock::Instance();

  server::LocalGameServer server;
  const std::int64_t worldBuilt = clock.UnixSeconds();
  if (!server.Start() || !BuildWorld(server.world(), worldBuilt)) {
    std::fprintf(stderr, "sweep_timing: the local server or its world could not be set up\n");
    return 1;
  }
  StoreCookieHeader(UrlHost(server.BaseUrl()), server.world().CreateLogin(kPlayer));

  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("floravin-sweep-timing-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  Figures figures;
  {
    ActivityLog log(clock);
    WindowState window;
    FillInitialState(MainWindowLayout(), window);
    for (std::string_view box : {"好友_自动摘取", "好友_自动杀虫", "好友_自动阳光", "好友_自动锄草",
                                 "好友_自动经验", "辅助_自动摇花", "辅助_自动挖宝", "辅助_领取礼包",
                                 "辅助_自动浇水", "自身_扫描判断"}) {
      window.SetChecked(box, false);
    }
    GameRecords records;
    std::ostringstream boxes;
    HeadlessDialogs dialogs(boxes);
    BenchProgram program;
    TaskLanes lanes;
    SettingsFile settings(folder);
    RunContext session{clock,    log,   window,   records, dialogs, program,
                    lanes,    settings, ServiceAddresses::AllAt(server.BaseUrl())};
    records.profile.Change([](PlayerProfile& p) { p.number = kPlayer; });
    LoadFriendList(session);
    if (records.friends.Get().friends.size() != static_cast<std::size_t>(kFriends)) {
      std::fprintf(stderr, "sweep_timing: the friend list did not load\n");
      return 1;
    }

    // --gap-only leaves out the lateness run (for a profiler's look at the sweep alone).
    const bool gapOnly = argc > 1 && std::string_view(argv[1]) == "--gap-only";
    if (!gapOnly) MeasureLateness(session, server, clock, worldBuilt, figures);
    MeasureGuiGap(session, server, window, log, clock, figures);
    lanes.Shutdown();
  }
  std::filesystem::remove_all(folder);
  ClearCookies();
  server.Stop();

  std::sort(figures.latenessMs.begin(), figures.latenessMs.end());
  if (figures.latenessMs.empty()) {
    std::printf("steal lateness during a slow sweep: no steal arrived\n");
  } else {
    std::printf("steal lateness during a slow sweep (sent - due tick), %zu steals: "
                "median %.1f ms, worst %.1f ms (goal < 1000 ms)\n",
                figures.latenessMs.size(), figures.latenessMs[figures.latenessMs.size() / 2],
                figures.latenessMs.back());
  }
  std::sort(figures.ownLatenessMs.begin(), figures.ownLatenessMs.end());
  if (figures.ownLatenessMs.empty()) {
    std::printf("own plots guarded during a slow sweep: no harvest arrived\n");
  } else {
    std::printf("own plots guarded during a slow sweep (harvest at the server - ripening second), "
                "%zu of %d plots: median %.1f ms, own worst %.1f ms (goal < 1000 ms)\n",
                figures.ownLatenessMs.size(), kOwnPlots,
                figures.ownLatenessMs[figures.ownLatenessMs.size() / 2],
                figures.ownLatenessMs.back());
  }
  std::printf("longest gap between GUI-thread timer ticks during a %d-friend sweep (%.1f s, %ld "
              "ticks): %.2f ms (goal < 16 ms)\n",
              kFriends, figures.sweepSeconds, figures.guiTicks, figures.longestGuiGapMs);
  std::printf("  GUI-thread work in that gap: %.2f ms; most work between two ticks: %.2f ms; "
              "load average at the end: %s\n",
              figures.longestGapWorkMs, figures.longestGuiWorkMs, LoadAverage().c_str());
  return 0;
}
