// floravin-headless as a process of its own, ended by a signal; floravin --headless runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/local_server.h"
#include "support/temp_folder.h"

extern char** environ;

namespace floravin {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

// A program (floravin-headless unless told) as a child process; its standard output read
// line by line.
class ProgramProcess {
 public:
  explicit ProgramProcess(std::vector<std::string> args,
                          std::string binary = FLORAVIN_HEADLESS_BINARY) {
    args.insert(args.begin(), std::move(binary));
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    stdout_ = out[0];
  }
  ~ProgramProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Reads standard output until a line holds text; false at its end or after limit.
  bool WaitForLine(const std::string& text, std::chrono::milliseconds limit) {
    const auto until = Steady::now() + limit;
    for (;;) {
      for (auto end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n')) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (line.find(text) != std::string::npos) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Steady::now());
      if (left <= 0ms) return false;
      pollfd readable{stdout_, POLLIN, 0};
      if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(stdout_, chunk, sizeof chunk);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Sends signal and waits up to limit for the end; the exit status (128 + signal for a
  // process ended by one), nothing when it still runs.
  std::optional<int> SignalAndWait(int signal, std::chrono::milliseconds limit) {
    ::kill(pid_, signal);
    const auto until = Steady::now() + limit;
    while (Steady::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string buffer_;
};

// SIGTERM while a task waits on the game server (the start-up's profile, answered only after
// 20 s): the process ends within a couple of seconds with exit code 0, the request
// abandoned and the settings file whole, no temporary file left behind.
TEST(HeadlessProcess, SigtermWhileATaskWaitsOnTheServerEndsWithinTheGrace) {
  constexpr const char* kProfilePath = "/cgi-bin/rosary0909_get_init_first_self";
  test::LocalServer server(test::LocalServer::Options{.registerOnLogin = true,
                                                      .fixedCode = "ABCD",
                                                      .worldPath = {}});
  server.knobs().Delay(20s, kProfilePath);
  testing::TempFolder home;
  testing::WriteFileBytes(home.Path() / "配置信息.Ini", "[软件设置]\n时间_好友间隔=45\n");
  ProgramProcess program({"--headless", "--home", home.Path().string(), "--server",
                          server.BaseUrl(), "--number", "10001", "--password", "rose", "--code",
                          "ABCD"});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForLine("正在初始化: 仓库信息", 30s));
  for (int i = 0; i < 1000 && server.requests().CountTo(kProfilePath) == 0; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(server.requests().CountTo(kProfilePath), 1u);

  const auto signalled = Steady::now();
  const std::optional<int> status = program.SignalAndWait(SIGTERM, 10s);
  ASSERT_TRUE(status.has_value()) << "still running 10 s after SIGTERM";
  EXPECT_EQ(*status, 0);
  EXPECT_LT(Steady::now() - signalled, 4s);
  EXPECT_EQ(testing::ReadFileBytes(home.Path() / "配置信息.Ini"), "[软件设置]\n时间_好友间隔=45\n");
  for (const auto& entry : std::filesystem::directory_iterator(home.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".配置信息.Ini"))
        << entry.path();
  }
}

// A login that lapses during the run ends the program by default: exit code 1.
TEST(HeadlessProcess, ALapsedLoginEndsTheRunWithExitCodeOne) {
  test::LocalServer server(test::LocalServer::Options{.registerOnLogin = true,
                                                      .fixedCode = "ABCD",
                                                      .worldPath = {}});
  server.knobs().Lapse("/cgi-bin/rosary0908_get_plant_info_self", 1);
  testing::TempFolder home;
  ProgramProcess program({"--headless", "--home", home.Path().string(), "--server",
                          server.BaseUrl(), "--number", "10001", "--password", "rose", "--code",
                          "ABCD"});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForLine("正在初始化: 我的花园", 30s));
  // Signal 0 sends nothing: only the wait for the end.
  const std::optional<int> status = program.SignalAndWait(0, 30s);
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the lapse";
  EXPECT_EQ(*status, 1);
}

// floravin --headless, as scripts and habits have it: the same process goes on as
// floravin-headless with the same arguments, signs in, works, and ends on SIGTERM.
TEST(HeadlessProcess, FloravinHeadlessRunsTheHeadlessProgramInItsPlace) {
  test::LocalServer server(test::LocalServer::Options{.registerOnLogin = true,
                                                      .fixedCode = "ABCD",
                                                      .worldPath = {}});
  testing::TempFolder home;
  ProgramProcess program({"--headless", "--home", home.Path().string(), "--server",
                          server.BaseUrl(), "--number", "10001", "--password", "rose", "--code",
                          "ABCD"},
                         FLORAVIN_PROGRAM_BINARY);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForLine("正在初始化: 我的花园", 30s));
  const std::filesystem::path running =
      std::filesystem::read_symlink("/proc/" + std::to_string(program.Pid()) + "/exe");
  EXPECT_EQ(running.filename(), "floravin-headless");
  EXPECT_EQ(running.parent_path(), std::filesystem::path(FLORAVIN_PROGRAM_BINARY).parent_path());
  std::string arguments;
  {
    std::ifstream cmdline("/proc/" + std::to_string(program.Pid()) + "/cmdline");
    arguments.assign(std::istreambuf_iterator<char>(cmdline), {});
  }
  EXPECT_NE(arguments.find(std::string("--headless\0--home\0", 18)), std::string::npos)
      << "the same arguments";
  const std::optional<int> status = program.SignalAndWait(SIGTERM, 10s);
  ASSERT_TRUE(status.has_value()) << "still running 10 s after SIGTERM";
  EXPECT_EQ(*status, 0);
}

// Without floravin-headless beside it, floravin --headless says what it could not start.
TEST(HeadlessProcess, FloravinHeadlessWithoutTheHeadlessProgramSaysSo) {
  testing::TempFolder folder;
  const std::filesystem::path lone = folder.Path() / "floravin";
  std::filesystem::copy_file(FLORAVIN_PROGRAM_BINARY, lone);
  std::filesystem::permissions(lone, std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  ProgramProcess program({"--headless", "--demo"}, lone.string());
  ASSERT_TRUE(program.Started());
  const std::optional<int> status = program.SignalAndWait(0, 30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 2);
}

}  // namespace
}  // namespace floravin
