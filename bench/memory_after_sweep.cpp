// The program's resident memory after a sweep over 1000 friends that writes over 10 000 log
// lines (a timed program, not a Google Benchmark; scripts/bench runs it with the others).
// The world (1000 friends, ten ripe plots each) is written to a file, floravin-server serves
// it as a process of its own, and floravin-headless (both from the folder of this program)
// signs in and starts work: its first sweep steals from every ripe plot, one log line each.
// Once the sweep is over, VmRSS and VmHWM are read from /proc/PID/status, and the private
// memory (USS: what one more such process costs) from /proc/PID/smaps_rollup.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "friends_world.h"
#include "server/world/friends.h"
#include "server/world/garden.h"
#include "server/world/plant_growth.h"
#include "server/world/world.h"

extern char** environ;

namespace {

using namespace floravin;
namespace fs = std::filesystem;

constexpr std::int64_t kPlayer = 10001;
constexpr std::int64_t kFirstFriend = 30001;
constexpr int kFriends = 1000;
constexpr int kRipePlots = 10;  // the ordinary plots of a new garden
constexpr std::int64_t kMorningGlory = 216;
constexpr auto kLimit = std::chrono::minutes(5);

bool BuildWorld(const fs::path& file, std::int64_t now) {
  server::World world(SystemClock::Instance());
  std::string error;
  if (!world.Open(file.string(), &error)) {
    std::fprintf(stderr, "memory_after_sweep: %s\n", error.c_str());
    return false;
  }
  const std::int64_t ripeSeconds = server::GrowthOf(kMorningGlory).RipeSeconds();
  return bench::BuildFriendsWorld(
      world,
      {kPlayer, kFirstFriend, kFriends, kRipePlots, kMorningGlory,
       [now, ripeSeconds](int, int) { return now - ripeSeconds - 60; }},
      now);
}

// A child process whose standard output comes through a pipe.
struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;

  bool Start(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    out = ::fdopen(pipeEnds[0], "r");
    return started;
  }
  bool ReadLine(std::string& line) {
    line.clear();
    for (int c; (c = std::fgetc(out)) != EOF;) {
      if (c == '\n') return true;
      line += static_cast<char>(c);
    }
    return !line.empty();
  }
  void Stop() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    if (out) std::fclose(out);
    out = nullptr;
  }
  ~Child() { Stop(); }
};

long StatusKb(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Private_Clean + Private_Dirty of /proc/PID/smaps_rollup, in kB; -1 when unreadable.
long PrivateKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  long total = -1;
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Private_", 0) == 0) {
      const auto colon = line.find(':');
      total = (total < 0 ? 0 : total) + std::stol(line.substr(colon + 1));
    }
  }
  return total;
}

}  // namespace

int main() {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  const fs::path folder = fs::temp_directory_path() /
                          ("floravin-memory-" + std::to_string(::getpid()));
  fs::create_directories(folder / "home");
  const auto cleanup = [&] { fs::remove_all(folder); };
  if (!BuildWorld(folder / "world.sqlite", SystemClock::Instance().UnixSeconds())) {
    std::fprintf(stderr, "memory_after_sweep: the world could not be built\n");
    cleanup();
    return 1;
  }
  {
    // Friends' ripe plots are taken; nothing else runs, and no timer comes round again.
    std::ofstream settings(folder / "home" / "配置信息.Ini", std::ios::binary);
    settings << "[软件设置]\r\n好友_自动摘取=真\r\n好友_自动杀虫=假\r\n好友_自动阳光=假\r\n"
                "好友_自动锄草=假\r\n自身_扫描判断=假\r\n自身_自动出售=假\r\n辅助_自动摇花=假\r\n"
                "辅助_自动挖宝=假\r\n辅助_领取礼包=假\r\n辅助_自动浇水=假\r\n辅助_自动送花=假\r\n"
                "时间_好友间隔=600\r\n时间_个人间隔=600\r\n时间_列表间隔=600\r\n";
  }

  Child server;
  std::string line;
  if (!server.Start({(bin / "floravin-server").string(), "--listen", "127.0.0.1:0", "--world",
                     (folder / "world.sqlite").string(), "--fixed-code", "ABCD"}) ||
      !server.ReadLine(line) || line.find("http://") == std::string::npos) {
    std::fprintf(stderr, "memory_after_sweep: floravin-server did not start: %s\n", line.c_str());
    cleanup();
    return 1;
  }
  const std::string url = line.substr(line.find("http://"));

  Child program;
  if (!program.Start({(bin / "floravin-headless").string(), "--home",
                      (folder / "home").string(), "--server", url, "--number",
                      std::to_string(kPlayer), "--password", "rose123", "--code", "ABCD"})) {
    std::fprintf(stderr, "memory_after_sweep: floravin-headless did not start\n");
    cleanup();
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  long lines = 0;
  bool swept = false;
  while (!swept && std::chrono::steady_clock::now() - start < kLimit && program.ReadLine(line)) {
    ++lines;
    swept = line.find("扫描好友完毕") != std::string::npos;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The log printer has written the line; give the sweep's last work a moment to settle.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const long rss = StatusKb(program.pid, "VmRSS");
  const long peak = StatusKb(program.pid, "VmHWM");
  const long anon = StatusKb(program.pid, "RssAnon");
  const long uss = PrivateKb(program.pid);
  program.Stop();
  server.Stop();
  cleanup();
  if (!swept || rss < 0) {
    std::fprintf(stderr, "memory_after_sweep: the sweep did not end (%ld lines in %.0f s)\n", lines,
                 seconds);
    return 1;
  }
  std::printf("RSS of floravin-headless after a %d-friend sweep and %ld log lines (%.1f s): "
              "%.1f MB, peak %.1f MB (goal < 20 MB)\n",
              kFriends, lines, seconds, rss / 1024.0, peak / 1024.0);
  std::printf("USS (private memory, smaps_rollup) after the sweep: %.1f MB; RssAnon %.1f MB "
              "(goal < 15 MB)\n",
              uss / 1024.0, anon / 1024.0);
  return 0;
}
