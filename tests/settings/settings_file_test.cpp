#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

int EntriesIn(const std::filesystem::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(SettingsFile, FirstWriteCreatesFolderAndFile) {
  TempFolder temp;
  SettingsFile file(temp.Path() / "data" / "floravin");
  EXPECT_EQ(file.Path().filename(), "配置信息.Ini");
  EXPECT_EQ(file.Find("软件设置", "a"), std::nullopt) << "a missing file reads as empty";
  ASSERT_TRUE(file.Write("软件设置", "a", "1"));
  EXPECT_EQ(ReadFileBytes(file.Path()), "[软件设置]\na=1\n");
  EXPECT_EQ(file.Read("软件设置", "a", "x"), "1");
  struct stat st {};
  ASSERT_EQ(::stat(file.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file may hold the password";
}

TEST(SettingsFile, FailedWriteLeavesTheOldFileWhole) {
  const std::string old = "[软件设置]\r\n自身_自动摘取=真\r\n时间_好友间隔=300\r\n";
  for (const auto step : {AtomicWriteStep::kTemporaryCreated, AtomicWriteStep::kDataWritten}) {
    TempFolder temp;
    SettingsFile file(temp.Path());
    WriteFileBytes(file.Path(), old);
    file.SetWriteFault([step](AtomicWriteStep at) { return at != step; });
    EXPECT_FALSE(file.Write("软件设置", "自身_自动摘取", "假"));
    EXPECT_EQ(ReadFileBytes(file.Path()), old);
    EXPECT_EQ(EntriesIn(temp.Path()), 1) << "no temporary file left behind";
    file.SetWriteFault({});
    EXPECT_TRUE(file.Write("软件设置", "自身_自动摘取", "假"));
    EXPECT_EQ(file.Read("软件设置", "自身_自动摘取", ""), "假");
  }
}

TEST(SettingsFile, WriteThatRunsOutOfRoomLeavesTheOldFileWhole) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  const std::string old = "[软件设置]\n自身_自动摘取=真\n";
  WriteFileBytes(file.Path(), old);
  // Limit the size of files this process writes, as a full disk would.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = file.Write("软件设置", "辅助_送花目标", std::string(200, '7'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(file.Path()), old);
  EXPECT_EQ(EntriesIn(temp.Path()), 1);
}

TEST(SettingsFile, UnreadableFileIsNeverReplaced) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  std::filesystem::create_directory(file.Path());  // something that is not a file
  EXPECT_EQ(file.Find("软件设置", "a"), std::nullopt);
  EXPECT_FALSE(file.Write("软件设置", "a", "1"));
  EXPECT_TRUE(std::filesystem::is_directory(file.Path()));
}

TEST(SettingsFile, WritesThroughASymbolicLinkKeepTheLink) {
  TempFolder temp;
  std::filesystem::create_directory(temp.Path() / "real");
  const auto target = temp.Path() / "real" / "settings.ini";
  WriteFileBytes(target, "[s]\na=1\n");
  SettingsFile file(temp.Path());
  std::filesystem::create_symlink(target, file.Path());
  ASSERT_TRUE(file.Write("s", "b", "2"));
  EXPECT_TRUE(std::filesystem::is_symlink(file.Path()));
  EXPECT_EQ(ReadFileBytes(target), "[s]\na=1\nb=2\n");
}

TEST(SettingsFile, WritesFromManyThreadsAllLand) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  constexpr int kThreads = 4;
  constexpr int kKeysEach = 15;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&file, t] {
      SettingsFile mine = file;  // separate objects for one file share the lock too
      for (int k = 0; k < kKeysEach; ++k)
        mine.Write("软件设置", "k" + std::to_string(t) + "_" + std::to_string(k),
                   std::to_string(k));
    });
  }
  for (auto& thread : threads) thread.join();
  const IniDocument doc = file.Load();
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeysEach; ++k)
      EXPECT_EQ(doc.Find("软件设置", "k" + std::to_string(t) + "_" + std::to_string(k)),
                std::to_string(k));
}

TEST(SettingsFile, GarbageFileIsReadAndKeptAsFarAsPossible) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (auto& c : garbage) c = static_cast<char>(random());
  garbage.erase(std::remove(garbage.begin(), garbage.end(), '\n'), garbage.end());
  WriteFileBytes(file.Path(), garbage);
  EXPECT_EQ(file.Find("软件设置", "a"), std::nullopt);
  ASSERT_TRUE(file.Write("软件设置", "a", "1"));
  const std::string after = ReadFileBytes(file.Path());
  EXPECT_TRUE(after.starts_with(garbage)) << "the damaged bytes survive the write";
  EXPECT_EQ(file.Read("软件设置", "a", ""), "1");
}

}  // namespace
}  // namespace floravin
