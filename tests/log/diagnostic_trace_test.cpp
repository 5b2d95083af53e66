/*
 * Checks that the diagnostic trace writes to its file between Enable and Disable alone, stays off
 * when the file cannot be opened, and can be switched on by a setting. An entry is a stamp with
 * the topic on one line and the text on the next.
 */
#include "log/diagnostic_trace.h"

#include <gtest/gtest.h>

#include "settings/settings_file.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

TEST(DiagnosticTrace, WritesNothingUntilSwitchedOn) {
  TempFolder folder;
  ManualClock clock(LocalTime{2024, 5, 1, 8, 0, 7});
  DiagnosticTrace trace(clock);
  trace.Write("before", "lost");
  EXPECT_FALSE(trace.Enabled());

  // The folder "sub" does not exist yet, so Enable has to create it.
  const auto file = folder.Path() / "sub" / "trace.log";
  ASSERT_TRUE(trace.Enable(file));
  trace.Write("profile answer", "{\"resultstr\":\"您还没有登录\"}");
  trace.Write("second", "line");
  trace.Disable();
  trace.Write("after", "lost");
  EXPECT_EQ(ReadFileBytes(file),
            "[2024-5-1 8:0:7] profile answer\n{\"resultstr\":\"您还没有登录\"}\n"
            "[2024-5-1 8:0:7] second\nline\n");
}

TEST(DiagnosticTrace, StaysOffWhenItsFileCannotBeWritten) {
  TempFolder folder;
  DiagnosticTrace trace;
  EXPECT_FALSE(trace.Enable(folder.Path()));  // a folder, not a file
  EXPECT_FALSE(trace.Enabled());
}

TEST(DiagnosticTrace, IsSwitchedOnByTheSettingsFile) {
  TempFolder folder;
  SettingsFile settings(folder.Path());
  // A setting that is not there counts as off.
  EXPECT_FALSE(EnableTraceFromSettings(settings));
  ASSERT_TRUE(settings.Write("诊断", "跟踪", "真"));
  EXPECT_TRUE(EnableTraceFromSettings(settings));
  EXPECT_EQ(ProgramTrace().File(), folder.Path() / "floravin-trace.log");
  Trace("topic", "text");
  EXPECT_NE(ReadFileBytes(folder.Path() / "floravin-trace.log").find("topic\ntext\n"),
            std::string::npos);
  // ProgramTrace is shared by the whole process, so it would stay on for the tests that follow.
  ProgramTrace().Disable();
}

}  // namespace
}  // namespace floravin
