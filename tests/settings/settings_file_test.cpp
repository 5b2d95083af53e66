/*
 * Checks SettingsFile, which shows a change to readers at once and leaves the file to a writer
 * working in the background. Write and Remove only say whether the change was accepted; Flush
 * waits for the writer and says whether the file has everything. The tests steer the writer
 * through SetWriteFault, a function called at the steps of a file replacement that can fail it,
 * hold it or end the process there, and count failures through OnWriteFailure. They then compare
 * the file's bytes and count the folder's entries to find temporary files.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Hidden files count too, so a temporary file with its leading dot shows up: one entry means the
// settings file is alone.
int EntriesIn(const std::filesystem::path& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(SettingsFile, FirstWriteCreatesFolderAndFile) {
  TempFolder temp;
  // Neither folder exists yet; the first write has to make both levels.
  SettingsFile file(temp.Path() / "data" / "floravin");
  EXPECT_EQ(file.Path().filename(), "配置信息.Ini");
  EXPECT_EQ(file.Find("软件设置", "a"), std::nullopt) << "a missing file reads as empty";
  ASSERT_TRUE(file.Write("软件设置", "a", "1"));
  EXPECT_EQ(file.Read("软件设置", "a", "x"), "1") << "read back at once";
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(ReadFileBytes(file.Path()), "[软件设置]\na=1\n");
  EXPECT_EQ(file.Read("软件设置", "a", "x"), "1");
  struct stat st {};
  ASSERT_EQ(::stat(file.Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the file may hold the password";
}

// A removal is seen at once and reaches the file through the writer like a write; a key
// written again after its removal comes back.
TEST(SettingsFile, RemovedKeysGoFromMemoryAtOnceAndFromTheFileWithTheWriter) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  WriteFileBytes(file.Path(), "[跳过好友]\r\n20002=真\r\n30003=真\r\n");
  ASSERT_TRUE(file.Remove("跳过好友", "20002"));
  EXPECT_EQ(file.Find("跳过好友", "20002"), std::nullopt);
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(ReadFileBytes(file.Path()), "[跳过好友]\r\n30003=真\r\n");

  // Changes to one key apply in the order they were made, so the later Write wins over the Remove.
  // Removing a key that is not there is accepted; only a key that an INI file cannot hold is
  // refused.
  ASSERT_TRUE(file.Remove("跳过好友", "30003"));
  ASSERT_TRUE(file.Write("跳过好友", "30003", "真"));
  ASSERT_TRUE(file.Remove("跳过好友", "40004"));
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(ReadFileBytes(file.Path()), "[跳过好友]\r\n30003=真\r\n");
  EXPECT_FALSE(file.Remove("跳过好友", "bad\nkey"));
}

TEST(SettingsFile, FailedWriteLeavesTheOldFileWhole) {
  const std::string old = "[软件设置]\r\n自身_自动摘取=真\r\n时间_好友间隔=300\r\n";
  for (const auto step : {AtomicWriteStep::kTemporaryCreated, AtomicWriteStep::kDataWritten}) {
    TempFolder temp;
    // Declared before file so that it outlives it: the destructor still writes what is waiting and
    // could report a failure then.
    int failures = 0;
    SettingsFile file(temp.Path());
    WriteFileBytes(file.Path(), old);
    // Returning false fails the replacement at that step, so each round breaks it at one point and
    // lets the other pass.
    file.SetWriteFault([step](AtomicWriteStep at) { return at != step; });
    file.OnWriteFailure([&failures] { ++failures; });
    EXPECT_TRUE(file.Write("软件设置", "自身_自动摘取", "假"));
    EXPECT_FALSE(file.Flush());
    // The writer may have tried on its own before the flush began: each failed try is
    // reported once. Once the flush is back the writer is idle, so the count is final.
    EXPECT_GE(failures, 1);
    EXPECT_LE(failures, 2);
    const int reported = failures;
    EXPECT_EQ(ReadFileBytes(file.Path()), old);
    EXPECT_EQ(EntriesIn(temp.Path()), 1) << "no temporary file left behind";
    EXPECT_EQ(file.Read("软件设置", "自身_自动摘取", ""), "假") << "kept for this run";
    // The next flush tries again and gets it into the file.
    file.SetWriteFault({});
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(ReadFileBytes(file.Path()),
              "[软件设置]\r\n自身_自动摘取=假\r\n时间_好友间隔=300\r\n");
    EXPECT_EQ(failures, reported) << "a write that succeeds reports nothing";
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
  // Going over the limit raises SIGXFSZ, which ends the process by default; with the signal
  // ignored the write call fails with an error instead.
  const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // The old text is 39 bytes and would fit, the new one has over 200 and cannot. Only the soft
  // limit is lowered, so the process may raise it again afterwards.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ASSERT_TRUE(file.Write("软件设置", "辅助_送花目标", std::string(200, '7')));
  // The result is checked only after limit and handler are back, since the report of a failed
  // check may itself go to a file.
  const bool written = file.Flush();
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
  EXPECT_TRUE(file.Write("软件设置", "a", "1"));
  // A missing file counts as empty and gets created, but something that cannot be read must not be
  // taken for empty, or the write would replace content nobody has seen.
  EXPECT_FALSE(file.Flush());
  EXPECT_TRUE(std::filesystem::is_directory(file.Path()));
  EXPECT_EQ(file.Find("软件设置", "a"), "1") << "kept for this run";
}

TEST(SettingsFile, AValueAnIniFileCannotHoldIsRefusedAtOnceAndTold) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  int failures = 0;
  const int listener = file.OnWriteFailure([&failures] { ++failures; });
  // Let through, this value would end its line and open a [服务器] section of its own.
  EXPECT_FALSE(file.Write("软件设置", "辅助_送花目标", "1\n[服务器]"));
  EXPECT_FALSE(file.Write("软件设置", "a=b", "1"));
  // Counted without a Flush: the listener is called before the refusing Write returns.
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(file.Find("软件设置", "辅助_送花目标"), std::nullopt);
  file.RemoveWriteFailureListener(listener);
  EXPECT_FALSE(file.Write("软件设置", "a=b", "1"));
  EXPECT_EQ(failures, 2);
  // No change was accepted, so there is nothing to write; Flush succeeds and creates no file.
  EXPECT_TRUE(file.Flush());
  EXPECT_FALSE(std::filesystem::exists(file.Path()));
}

TEST(SettingsFile, WritesThroughASymbolicLinkKeepTheLink) {
  TempFolder temp;
  std::filesystem::create_directory(temp.Path() / "real");
  const auto target = temp.Path() / "real" / "settings.ini";
  WriteFileBytes(target, "[s]\na=1\n");
  SettingsFile file(temp.Path());
  // The settings path is now the link. Replacing the link itself would leave a plain file here and
  // the old text in the target.
  std::filesystem::create_symlink(target, file.Path());
  ASSERT_TRUE(file.Write("s", "b", "2"));
  ASSERT_TRUE(file.Flush());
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
    threads.emplace_back([&temp, t] {
      // Every object has its own changes to bring into the shared file, so reading it, adding them
      // and replacing it must happen as one turn. If two turns overlapped, the later replacement
      // would drop the other's keys.
      SettingsFile mine(temp.Path());  // separate objects for one file take turns too
      for (int k = 0; k < kKeysEach; ++k)
        mine.Write("软件设置", "k" + std::to_string(t) + "_" + std::to_string(k),
                   std::to_string(k));
    });
  }
  for (auto& thread : threads) thread.join();  // each object flushed as it went
  const IniDocument doc = file.Load();
  for (int t = 0; t < kThreads; ++t)
    for (int k = 0; k < kKeysEach; ++k)
      EXPECT_EQ(doc.Find("软件设置", "k" + std::to_string(t) + "_" + std::to_string(k)),
                std::to_string(k));
}

// The writer is held inside its first file replacement until release is counted down.
struct HeldWriter {
  // The writer counts inside down to tell the test it has arrived, then waits on release. A latch
  // works once, which suits a hold on the first replacement only.
  std::latch inside{1};
  std::latch release{1};
  // Atomic because the writer's thread counts while the test's thread reads.
  std::atomic<int> replacements{0};

  // The function keeps a pointer to this object, so the HeldWriter must outlive the SettingsFile
  // that uses it.
  AtomicWriteFault Fault() {
    return [this](AtomicWriteStep step) {
      // Counting at this one step makes each replacement count once, though the function is called
      // at other steps too.
      if (step == AtomicWriteStep::kTemporaryCreated && replacements++ == 0) {
        inside.count_down();
        release.wait();
      }
      return true;
    };
  }
};

TEST(SettingsFile, FlushAndTheEndOfTheObjectWriteWhatIsWaiting) {
  for (const bool byDestructor : {false, true}) {
    SCOPED_TRACE(byDestructor ? "destructor" : "Flush");
    TempFolder temp;
    HeldWriter held;
    auto file = std::make_unique<SettingsFile>(temp.Path());
    file->SetWriteFault(held.Fault());
    ASSERT_TRUE(file->Write("软件设置", "a", "1"));
    // From here the writer is busy with a=1, so the next two writes are sure to arrive during a
    // replacement and have to wait.
    held.inside.wait();
    ASSERT_TRUE(file->Write("软件设置", "b", "2"));
    ASSERT_TRUE(file->Write("软件设置", "a", "3"));
    EXPECT_FALSE(std::filesystem::exists(file->Path()));
    // Released from another thread because this one is about to block in Flush or the destructor
    // until the writer is done.
    std::jthread releaser([&held] { held.release.count_down(); });
    if (byDestructor) {
      file.reset();
    } else {
      EXPECT_TRUE(file->Flush());
    }
    EXPECT_EQ(ReadFileBytes(temp.Path() / "配置信息.Ini"), "[软件设置]\na=3\nb=2\n");
    // The first replacement wrote a=1, the second took b=2 and a=3 together.
    EXPECT_EQ(held.replacements, 2);
  }
}

// A process killed at any point of a write leaves the file it had or the new one, whole; the
// temporary file a kill leaves behind is removed at the next start (RemoveLeftoverTemporaries).
TEST(SettingsFile, AKillAtAnyPointLeavesTheOldOrTheNewFileWhole) {
  const std::string old = "[软件设置]\n自身_自动摘取=真\n时间_好友间隔=300\n";
  const std::string updated = "[软件设置]\n自身_自动摘取=假\n时间_好友间隔=300\n";
  enum class KilledAt { kTemporaryCreated, kDataWritten, kRightAfterTheWrite };
  for (const KilledAt at :
       {KilledAt::kTemporaryCreated, KilledAt::kDataWritten, KilledAt::kRightAfterTheWrite}) {
    SCOPED_TRACE(static_cast<int>(at));
    TempFolder temp;
    WriteFileBytes(temp.Path() / "配置信息.Ini", old);
    // Fork copies only the calling thread, so the SettingsFile and its writer are created in the
    // child, after the fork.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child may leave only through _exit. Returning would run destructors, which write what is
    // waiting, and go on with the remaining tests.
    if (child == 0) {
      // The child writes and dies without flushing, as a killed program would.
      SettingsFile file(temp.Path());
      file.SetWriteFault([at](AtomicWriteStep step) {
        if ((at == KilledAt::kTemporaryCreated && step == AtomicWriteStep::kTemporaryCreated) ||
            (at == KilledAt::kDataWritten && step == AtomicWriteStep::kDataWritten))
          ::_exit(0);
        return true;
      });
      file.Write("软件设置", "自身_自动摘取", "假");
      if (at == KilledAt::kRightAfterTheWrite) ::_exit(0);
      // Flush makes sure the writer reaches the step where the process ends with 0. Getting past
      // it gives exit code 1, which tells the parent that the step never came.
      file.Flush();
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string after = ReadFileBytes(temp.Path() / "配置信息.Ini");
    // Here the writer may or may not have run before the exit, so both texts are right and the
    // number of entries is left open.
    if (at == KilledAt::kRightAfterTheWrite) {
      EXPECT_TRUE(after == old || after == updated) << after;
    } else {
      EXPECT_EQ(after, old);
      EXPECT_EQ(EntriesIn(temp.Path()), 2) << "the temporary file of the cut-short write";
    }
    RemoveLeftoverTemporaries(temp.Path() / "配置信息.Ini");
    EXPECT_EQ(EntriesIn(temp.Path()), 1);
  }
}

TEST(SettingsFile, GarbageFileIsReadAndKeptAsFarAsPossible) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  // The fixed seed gives the same bytes on every run.
  std::mt19937 random(7);
  std::string garbage(4096, '\0');
  for (auto& c : garbage) c = static_cast<char>(random());
  // Without \n the garbage holds no such break, so the write has to add one after it before the
  // new section, and the old bytes remain an exact prefix.
  garbage.erase(std::remove(garbage.begin(), garbage.end(), '\n'), garbage.end());
  WriteFileBytes(file.Path(), garbage);
  EXPECT_EQ(file.Find("软件设置", "a"), std::nullopt);
  ASSERT_TRUE(file.Write("软件设置", "a", "1"));
  ASSERT_TRUE(file.Flush());
  const std::string after = ReadFileBytes(file.Path());
  EXPECT_TRUE(after.starts_with(garbage)) << "the damaged bytes survive the write";
  EXPECT_EQ(file.Read("软件设置", "a", ""), "1");
}

}  // namespace
}  // namespace floravin
