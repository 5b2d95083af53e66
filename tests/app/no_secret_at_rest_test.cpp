// A whole headless session (a login with a password, the start-up, a sweep, the end) leaves
// neither the password nor any of its digests anywhere it writes: the data folder (settings
// file, trace, pictures, whatever else lands there), standard output (the activity log) and
// standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/local_server.h"
#include "support/temp_folder.h"

extern char** environ;

namespace floravin {
namespace {

using namespace std::chrono_literals;

// Runs the program to its end with standard output and error in files; the exit status.
int RunProgram(std::vector<std::string> args, const std::filesystem::path& out,
               const std::filesystem::path& err) {
  args.insert(args.begin(), FLORAVIN_HEADLESS_BINARY);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(NoSecretAtRest, AFullSessionWritesNoPasswordAndNoDigestOfIt) {
  constexpr const char* kPassword = "Petal-Secr3t-9081";
  // The password's digests, worked out apart from the program: MD5 of the password, MD5 of
  // that digest, the login secret (the third MD5), and the login form's digest with ABCD.
  const std::vector<std::pair<std::string, std::string>> digests = {
      {"MD5", "E8E8C2D081E3BE86958247664DDCE392"},
      {"MD5 twice", "DCBA4803956C596205AB6924A7ACB2C2"},
      {"login secret", "B69CB6FE2E6D261E63F039D1CA8A4578"},
      {"form digest", "4ABF497FAD527599472CB24146D62CAE"},
  };
  std::vector<std::pair<std::string, std::string>> secrets = {{"password", kPassword}};
  for (const auto& [name, hex] : digests) {
    secrets.emplace_back(name, hex);
    secrets.emplace_back(name + " in lower case", Lower(hex));
    secrets.emplace_back(name + " as bytes", FromHex(hex));
  }

  test::LocalServer server(test::LocalServer::Options{.fixedCode = "ABCD", .town = true});
  ASSERT_TRUE(server.world().CreateAccount(10001, kPassword, "花匠"));
  testing::TempFolder home;
  testing::TempFolder output;
  const int status = RunProgram({"--headless", "--home", home.Path().string(), "--server",
                                 server.BaseUrl(), "--number", "10001", "--password",
                                 kPassword, "--code", "ABCD", "--run-for", "4", "--trace"},
                                output.Path() / "stdout", output.Path() / "stderr");
  ASSERT_EQ(status, 0) << testing::ReadFileBytes(output.Path() / "stderr");
  const std::string out = testing::ReadFileBytes(output.Path() / "stdout");
  // The session did sign in and load everything.
  ASSERT_NE(out.find("正在初始化: 好友列表"), std::string::npos) << out;

  std::vector<std::filesystem::path> written = {output.Path() / "stdout",
                                                output.Path() / "stderr"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home.Path()))
    if (entry.is_regular_file()) written.push_back(entry.path());
  EXPECT_GT(written.size(), 2u) << "nothing in the data folder";
  for (const auto& file : written) {
    const std::string bytes = testing::ReadFileBytes(file);
    for (const auto& [name, secret] : secrets)
      EXPECT_EQ(bytes.find(secret), std::string::npos) << "the " << name << " in " << file;
  }
}

}  // namespace
}  // namespace floravin
