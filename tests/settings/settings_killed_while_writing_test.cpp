// A process writing the settings file as fast as it can, killed with SIGKILL at a random
// moment, many times over: the file is always whole (every option there, the counter one of
// the values written, never older than what a finished write left), and what a kill leaves
// behind is only a temporary file, which the next start removes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "settings/atomic_file.h"
#include "settings/settings_file.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr int kFillerKeys = 300;

std::string FillerKey(int i) { return "选项" + std::to_string(i); }
std::string FillerValue(int i) { return "值 " + std::to_string(i * 7919) + " 玫瑰花园"; }

// The child: writes the counter on from where the file has it, each value flushed to disk,
// until it is killed; tells ready after its first write.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& folder, int ready) {
  SettingsFile settings(folder);
  std::int64_t counter = TextToInt(settings.Read("软件设置", "计数", "0"));
  for (;;) {
    settings.Write("软件设置", "计数", std::to_string(++counter));
    settings.Flush();
    if (ready >= 0) {
      (void)!::write(ready, "w", 1);
      ::close(ready);
      ready = -1;
    }
  }
}

TEST(SettingsKilledWhileWriting, TheFileIsAlwaysWholeAndLeftoversGoAtTheNextStart) {
  testing::TempFolder folder;
  const std::filesystem::path file = folder.Path() / std::string(SettingsFile::kFileName);
  {
    std::string text = "[软件设置]\r\n计数=0\r\n";
    for (int i = 0; i < kFillerKeys; ++i) text += FillerKey(i) + "=" + FillerValue(i) + "\r\n";
    testing::WriteFileBytes(file, text);
  }

  std::mt19937 random(7);
  std::int64_t last = 0;
  int leftovers = 0;
  for (int round = 0; round < 25; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      WriteUntilKilled(folder.Path(), ready[1]);
    }
    ::close(ready[1]);
    char signal = 0;
    EXPECT_EQ(::read(ready[0], &signal, 1), 1) << "round " << round << ": the child wrote nothing";
    ::close(ready[0]);
    // Into the middle of the writes (each one takes some milliseconds: it is flushed to disk).
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

    SettingsFile settings(folder.Path());
    const auto document = settings.TryLoad();
    ASSERT_TRUE(document.has_value()) << "round " << round;
    const auto counter = document->Find("软件设置", "计数");
    ASSERT_TRUE(counter.has_value()) << "round " << round;
    const std::int64_t value = TextToInt(*counter);
    EXPECT_EQ(std::to_string(value), *counter) << "round " << round;
    EXPECT_GE(value, last) << "round " << round << ": an older file came back";
    last = value;
    for (int i = 0; i < kFillerKeys; ++i) {
      ASSERT_EQ(document->Find("软件设置", FillerKey(i)), FillerValue(i))
          << "round " << round << ", " << FillerKey(i);
    }

    // Whatever else is in the folder is a temporary file of a cut-short write, and the
    // program's start removes it.
    leftovers += RemoveLeftoverTemporaries(file);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      ++entries;
      EXPECT_EQ(entry.path().filename(), file.filename()) << "round " << round;
    }
    EXPECT_EQ(entries, 1) << "round " << round;
  }
  EXPECT_GE(last, 25) << "a child that never wrote";
  std::printf("%lld writes, %d temporary files left by kills and removed\n",
              static_cast<long long>(last), leftovers);
}

}  // namespace
}  // namespace floravin
