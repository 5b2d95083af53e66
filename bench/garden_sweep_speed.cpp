// Gardens per second over a 500-friend world on the local server (a timed program, not a
// Google Benchmark; scripts/bench runs it with the others and puts its figures in its
// summary). The same 500 friend-garden requests three ways, in interleaved rounds:
//  1. the program's own garden fetch (FetchGarden: the exchange, the answer read, the
//     friend's garden listed; no plot rule ticked, so no request but the fetch);
//  2. a bare libcurl loop: one easy handle kept for every request, the same URL, headers,
//     cookies and body, the answer only collected;
//  3. a new connection per request: a fresh easy handle for each request.
// Prints each as the median gardens per second of its rounds and the two ratios.
#include <curl/curl.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "program/headless_dialogs.h"
#include "base/clock.h"
#include "window/control_layout.h"
#include "base/run_context.h"
#include "window/window_state.h"
#include "base/task_lanes.h"
#include "gamedata/friend_list.h"
#include "garden/garden_fetch.h"
#include "log/activity_log.h"
#include "net/cookie_jar.h"
#include "net/game_call.h"
#include "net/http_client.h"
#include "net/request_headers.h"
#include "server/local_game_server.h"
#include "friends_world.h"
#include "server/world/friends.h"
#include "server/world/garden.h"
#include "settings/settings_file.h"
#include "window/main_window_layout.h"

namespace {

using namespace floravin;

constexpr std::int64_t kPlayer = 10001;
constexpr std::int64_t kFirstFriend = 30001;
constexpr int kFriends = 500;
constexpr int kRounds = 7;
constexpr std::int64_t kMorningGlory = 216;

class BenchProgram final : public ProgramControl {
 public:
  void RemoveTrayIcon() override {}
  void EndProgram(int) override {}
  bool Ending() const override { return false; }
};

// The player and kFriends friends, each with four growing plots.
bool BuildWorld(server::World& world, std::int64_t now) {
  return bench::BuildFriendsWorld(
      world,
      {kPlayer, kFirstFriend, kFriends, 4, kMorningGlory,
       [now](int n, int plotNo) { return now - 60 * (n % 300) - plotNo * 600; }},
      now);
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One friend-garden request as the program sends it, on a libcurl handle of our own.
struct BareRequest {
  std::string url;
  std::vector<std::string> bodies;  // one per friend
  std::string cookies;
  curl_slist* headers = nullptr;

  void SetUp(CURL* handle, std::string& answer) const {
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_COOKIE, cookies.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &answer);
  }
  // False when an answer is missing.
  bool Send(CURL* handle, const std::string& body, std::string& answer) const {
    answer.clear();
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    return curl_easy_perform(handle) == CURLE_OK && !answer.empty();
  }
};

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU time per garden, in microseconds: the calling thread's, and the whole process's
// (the in-process server's threads included).
struct CpuPerGarden {
  std::vector<double> caller, process;
};

// Gardens per second of one pass over every friend (0 when a request failed).
double Rate(const std::function<bool()>& pass, CpuPerGarden& cpu) {
  const auto start = std::chrono::steady_clock::now();
  const double callerStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  if (!pass()) return 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cpu.caller.push_back((CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - callerStart) * 1e6 / kFriends);
  cpu.process.push_back((CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) * 1e6 / kFriends);
  return kFriends / seconds;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const Clock& clock = SystemClock::Instance();
  server::LocalGameServer server;
  if (!server.Start() || !BuildWorld(server.world(), clock.UnixSeconds())) {
    std::fprintf(stderr, "garden_sweep_speed: the local server or its world could not be set up\n");
    return 1;
  }
  const std::string cookies = server.world().CreateLogin(kPlayer);
  StoreCookieHeader(UrlHost(server.BaseUrl()), cookies);
  const ServiceAddresses addresses = ServiceAddresses::AllAt(server.BaseUrl());

  BareRequest bare;
  bare.url = GameCallUrl(addresses, "rosary0908_get_plant_info_friend");
  bare.cookies = cookies;
  for (const std::string& line : HeaderLines(RequestHeaderBlock(bare.url, "")))
    bare.headers = curl_slist_append(bare.headers, line.c_str());
  bare.headers = curl_slist_append(bare.headers, "Expect:");

  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("floravin-garden-speed-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::vector<double> own, kept, fresh;
  CpuPerGarden ownCpu, keptCpu, freshCpu;
  bool failed = false;
  {
    ActivityLog log(clock);
    WindowState window;
    FillInitialState(MainWindowLayout(), window);
    for (std::string_view box : {"好友_自动摘取", "好友_自动杀虫", "好友_自动阳光", "好友_自动锄草",
                                 "好友_自动经验", "自身_扫描判断"}) {
      window.SetChecked(box, false);
    }
    GameRecords records;
    std::ostringstream boxes;
    HeadlessDialogs dialogs(boxes);
    BenchProgram program;
    TaskLanes lanes;
    SettingsFile settings(folder);
    RunContext session{clock, log, window, records, dialogs, program, lanes, settings, addresses};
    records.profile.Change([](PlayerProfile& p) { p.number = kPlayer; });
    LoadFriendList(session);
    const std::vector<FriendEntry> friends = records.friends.Get().friends;
    if (friends.size() != static_cast<std::size_t>(kFriends)) {
      std::fprintf(stderr, "garden_sweep_speed: the friend list did not load\n");
      return 1;
    }
    for (const FriendEntry& entry : friends) {
      bare.bodies.push_back(
          GameCallBody("selforfriend=1&benew0908=1&frienduin=" + std::to_string(entry.number)));
    }

    const auto ownPass = [&] {
      for (const FriendEntry& entry : friends) {
        if (!FetchGarden(session, entry.number, entry.nickname)) return false;
      }
      return true;
    };
    CURL* keptHandle = curl_easy_init();
    std::string keptAnswer;
    bare.SetUp(keptHandle, keptAnswer);
    const auto keptPass = [&] {
      for (const std::string& body : bare.bodies) {
        if (!bare.Send(keptHandle, body, keptAnswer)) return false;
      }
      return true;
    };
    const auto freshPass = [&] {
      std::string answer;
      for (const std::string& body : bare.bodies) {
        CURL* handle = curl_easy_init();
        bare.SetUp(handle, answer);
        const bool ok = bare.Send(handle, body, answer);
        curl_easy_cleanup(handle);
        if (!ok) return false;
      }
      return true;
    };
    // A warm-up pass each, then the rounds, in turn so a busy moment falls on all three.
    ownPass();
    keptPass();
    freshPass();
    for (int round = 0; round < kRounds && !failed; ++round) {
      own.push_back(Rate(ownPass, ownCpu));
      kept.push_back(Rate(keptPass, keptCpu));
      fresh.push_back(Rate(freshPass, freshCpu));
      failed = own.back() == 0 || kept.back() == 0 || fresh.back() == 0;
    }
    curl_easy_cleanup(keptHandle);
    lanes.Shutdown();
  }
  curl_slist_free_all(bare.headers);
  std::filesystem::remove_all(folder);
  ClearCookies();
  server.Stop();
  if (failed) {
    std::fprintf(stderr, "garden_sweep_speed: a garden request failed\n");
    return 1;
  }

  const double ownRate = Median(own), keptRate = Median(kept), freshRate = Median(fresh);
  std::printf("gardens per second, %d-friend world, median of %d rounds:\n", kFriends, kRounds);
  std::printf("  (CPU per garden in us: the calling thread / the whole process with the server)\n");
  std::printf("  the program's garden fetch:      %8.0f   (%.0f / %.0f)\n", ownRate,
              Median(ownCpu.caller), Median(ownCpu.process));
  std::printf("  bare libcurl, one handle:         %8.0f   (%.0f / %.0f)\n", keptRate,
              Median(keptCpu.caller), Median(keptCpu.process));
  std::printf("  new connection per request:       %8.0f   (%.0f / %.0f)\n", freshRate,
              Median(freshCpu.caller), Median(freshCpu.process));
  std::printf("garden fetch vs bare libcurl: %.2f (goal >= 0.9)\n", ownRate / keptRate);
  std::printf("garden fetch vs new connection per request: %.2f (goal >= 2)\n",
              ownRate / freshRate);
  curl_global_cleanup();
  return 0;
}
