// The friend sweep over a network's latency (a timed program, not a Google Benchmark;
// scripts/bench runs it with the others and puts its figures in its summary).
//
// 500 friends, the same world every run: one friend in five has a ripe plot to steal, one
// in five a plot with pests, the rest a growing plot and nothing to do. Between the program
// and the local server sits the latency relay (bench/latency_proxy.h), at a one-way delay
// of 15 ms and of 40 ms (30 ms and 80 ms round trips). Each delay, three ways, each on a
// world of its own built the same way:
//  (a) a new connection per request, one request at a time: the requests (b) sent, sent
//      again in the same order, each on a fresh libcurl handle;
//  (b) the program's sweep reading one garden at a time (read-ahead 1);
//  (c) the program's sweep with its default read-ahead.
// Prints for each the wall time, the requests the server received and the steals made
// (ripe plots the player has stolen from afterwards), the ratios (c)/(a) and (c)/(b), and
// the floor for a sweep that keeps its actions in order: (actions + gardens / K) round trips.
//   --delays=15,40   the one-way delays in milliseconds
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "automation/friend_sweep.h"
#include "automation/garden_read_ahead.h"
#include "base/clock.h"
#include "base/run_context.h"
#include "base/task_lanes.h"
#include "gamedata/friend_list.h"
#include "garden/care_action.h"
#include "garden/plot_rules.h"
#include "latency_proxy.h"
#include "log/activity_log.h"
#include "net/cookie_jar.h"
#include "net/http_client.h"
#include "net/request_headers.h"
#include "program/headless_dialogs.h"
#include "server/local_game_server.h"
#include "friends_world.h"
#include "server/world/garden.h"
#include "server/world/plant_growth.h"
#include "settings/settings_file.h"
#include "window/control_layout.h"
#include "window/main_window_controls.h"
#include "window/main_window_layout.h"
#include "window/window_state.h"

namespace {

using namespace floravin;
using Steady = std::chrono::steady_clock;

constexpr std::int64_t kPlayer = 10001;
constexpr std::int64_t kFirstFriend = 30001;
constexpr int kFriends = 500;
constexpr std::int64_t kMorningGlory = 216;
constexpr std::string_view kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";

class BenchProgram final : public ProgramControl {
 public:
  void RemoveTrayIcon() override {}
  void EndProgram(int) override {}
  bool Ending() const override { return false; }
};

bool Ripe(int n) { return n % 5 == 0; }
bool NeedsCare(int n) { return n % 5 == 1; }

// The player and the 500 friends, each with plot 1 sown: ripe a minute ago for one in five,
// ten minutes old for the others, pests on one in five of those.
bool BuildWorld(server::World& world, std::int64_t now) {
  const std::int64_t ripeSeconds = server::GrowthOf(kMorningGlory).RipeSeconds();
  const bool built = bench::BuildFriendsWorld(
      world,
      {kPlayer, kFirstFriend, kFriends, 1, kMorningGlory,
       [now, ripeSeconds](int n, int) { return Ripe(n) ? now - ripeSeconds - 60 : now - 600; }},
      now);
  return built && world.Transaction([now](server::Database& db) {
    if (!server::StoreNeedRules(db, {.seed = 0, .chancePerMille = 0})) return false;
    for (int n = 0; n < kFriends; ++n) {
      if (!NeedsCare(n)) continue;
      auto plot = server::LoadPlot(db, kFirstFriend + n, 1);
      if (!plot) return false;
      plot->needAt[static_cast<std::size_t>(server::Need::kPests)] = now;
      if (!server::StorePlot(db, kFirstFriend + n, *plot)) return false;
    }
    return true;
  });
}

// Ripe plots the player has stolen from.
int StealsMade(server::World& world, std::int64_t now) {
  int steals = 0;
  world.Read([&](const server::Database& db) {
    for (int n = 0; n < kFriends; n += 5) {
      for (const server::PlotView& plot : server::ViewGarden(db, kFirstFriend + n, kPlayer, now)) {
        if (plot.plotNo == 1 && plot.stealFlag == 3) ++steals;
      }
    }
  });
  return steals;
}

struct Run {
  double seconds = 0;
  std::size_t requests = 0;
  std::size_t gardens = 0;
  int steals = 0;
  bool ok = false;
};

struct Sent {
  std::string path;
  std::string body;
};

// A fresh world behind a fresh relay, with the player's login in the cookie jar.
struct Stage {
  explicit Stage(std::chrono::milliseconds delay) {
    const std::int64_t now = SystemClock::Instance().UnixSeconds();
    ok = server.Start() && BuildWorld(server.world(), now);
    if (!ok) return;
    proxy = std::make_unique<bench::LatencyProxy>(server.Port(), delay);
    ok = proxy->Start();
    ClearCookies();
    cookies = server.world().CreateLogin(kPlayer);
    StoreCookieHeader("127.0.0.1", cookies);
  }
  ~Stage() {
    proxy.reset();
    server.Stop();
  }
  server::LocalGameServer server;
  std::unique_ptr<bench::LatencyProxy> proxy;
  std::string cookies;
  bool ok = false;
};

// The program's sweep over the stage's world, reading readAhead gardens ahead (empty: the
// program's default).
Run ProgramSweep(Stage& stage, const std::string& readAhead, std::vector<Sent>* sent) {
  Run run;
  const Clock& clock = SystemClock::Instance();
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("floravin-sweep-latency-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    ActivityLog log(clock);
    WindowState window;
    FillInitialState(MainWindowLayout(), window);
    for (std::string_view box : {"好友_自动经验", "辅助_自动摇花", "辅助_自动挖宝", "辅助_领取礼包",
                                 "辅助_自动浇水", "自身_扫描判断", "好友_自动阳光", "好友_自动锄草"}) {
      window.SetChecked(box, false);
    }
    window.SetChecked(kFriendHarvestBox, true);
    window.SetChecked(kFriendPestsBox, true);
    if (!readAhead.empty()) window.SetText(kReadAheadEdit, readAhead);
    GameRecords records;
    std::ostringstream boxes;
    HeadlessDialogs dialogs(boxes);
    BenchProgram program;
    TaskLanes lanes;
    SettingsFile settings(folder);
    RunContext session{clock, log, window, records, dialogs, program, lanes, settings,
                       ServiceAddresses::AllAt(stage.proxy->BaseUrl())};
    session.work.Start();  // working: a sweep runs to its end
    records.profile.Change([](PlayerProfile& p) { p.number = kPlayer; });
    LoadFriendList(session);
    if (records.friends.Get().friends.size() == static_cast<std::size_t>(kFriends)) {
      stage.server.requests().Clear();
      const auto start = Steady::now();
      FriendSweep(session);
      run.seconds = std::chrono::duration<double>(Steady::now() - start).count();
      run.ok = true;
    }
    lanes.Shutdown();
  }
  std::filesystem::remove_all(folder);
  run.requests = stage.server.requests().Count();
  run.gardens = stage.server.requests().CountTo(kFriendGardenPath);
  // A sweep that stopped early measures nothing.
  if (run.gardens < static_cast<std::size_t>(kFriends)) run.ok = false;
  if (sent) {
    for (const auto& request : stage.server.requests().All()) sent->push_back({request.path, request.body});
  }
  run.steals = StealsMade(stage.server.world(), SystemClock::Instance().UnixSeconds());
  return run;
}

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The requests again, in order, each on a new connection and waiting for its answer.
Run NewConnectionPerRequest(Stage& stage, const std::vector<Sent>& requests) {
  Run run;
  const std::string base = stage.proxy->BaseUrl();
  curl_slist* headers = nullptr;
  for (const std::string& line : HeaderLines(RequestHeaderBlock(base + "/cgi-bin/", "")))
    headers = curl_slist_append(headers, line.c_str());
  headers = curl_slist_append(headers, "Expect:");
  stage.server.requests().Clear();
  run.ok = true;
  const auto start = Steady::now();
  for (const Sent& request : requests) {
    CURL* handle = curl_easy_init();
    const std::string url = base + request.path;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_COOKIE, stage.cookies.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Discard);
    if (curl_easy_perform(handle) != CURLE_OK) run.ok = false;
    curl_easy_cleanup(handle);
  }
  run.seconds = std::chrono::duration<double>(Steady::now() - start).count();
  curl_slist_free_all(headers);
  run.requests = stage.server.requests().Count();
  run.gardens = stage.server.requests().CountTo(kFriendGardenPath);
  // A sweep that stopped early measures nothing.
  if (run.gardens < static_cast<std::size_t>(kFriends)) run.ok = false;
  run.steals = StealsMade(stage.server.world(), SystemClock::Instance().UnixSeconds());
  return run;
}

void Print(int roundTrip, const char* label, const Run& run) {
  std::printf("  %d ms %-40s %7.2f s  requests %4zu (gardens %3zu)  steals %3d%s\n", roundTrip,
              label, run.seconds,
              run.requests, run.gardens, run.steals, run.ok ? "" : "  (FAILED)");
}

std::vector<int> Delays(int argc, char** argv) {
  std::vector<int> delays = {15, 40};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with("--delays=")) continue;
    delays.clear();
    std::stringstream list{std::string(arg.substr(9))};
    for (std::string item; std::getline(list, item, ',');) delays.push_back(std::stoi(item));
  }
  return delays;
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  bool failed = false;
  for (const int delayMs : Delays(argc, argv)) {
    const std::chrono::milliseconds delay(delayMs);
    const int roundTrip = 2 * delayMs;
    std::printf("friend sweep, %d friends, %d ms round trip:\n", kFriends, roundTrip);
    std::vector<Sent> sent;
    Run oneAtATime, perRequest, readAhead;
    {
      Stage stage(delay);
      if (stage.ok) oneAtATime = ProgramSweep(stage, "1", &sent);
    }
    {
      Stage stage(delay);
      if (stage.ok) perRequest = NewConnectionPerRequest(stage, sent);
    }
    {
      Stage stage(delay);
      if (stage.ok) readAhead = ProgramSweep(stage, "", nullptr);
    }
    Print(roundTrip, "(a) new connection per request:", perRequest);
    Print(roundTrip, "(b) the program, read-ahead 1:", oneAtATime);
    Print(roundTrip, "(c) the program, default read-ahead:", readAhead);
    failed = failed || !perRequest.ok || !oneAtATime.ok || !readAhead.ok;
    const std::size_t actions = readAhead.requests - readAhead.gardens;
    const double floor =
        (static_cast<double>(actions) + static_cast<double>(readAhead.gardens) / kDefaultReadAhead) *
        roundTrip / 1000.0;
    std::printf("  floor, (actions %zu + gardens %zu / %d) round trips: %.2f s\n", actions,
                readAhead.gardens, kDefaultReadAhead, floor);
    std::printf("  %d ms: (c)/(a) %.3f (goal <= 0.25), (c)/(b) %.3f (goal <= 0.5), "
                "(c)/floor %.3f (goal <= 1.3)\n",
                roundTrip, readAhead.seconds / perRequest.seconds,
                readAhead.seconds / oneAtATime.seconds, readAhead.seconds / floor);
    std::fflush(stdout);
  }
  ClearCookies();
  curl_global_cleanup();
  return failed ? 1 : 0;
}
