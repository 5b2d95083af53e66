#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/game_records.h"
#include "base/program_control.h"
#include "support/scripted_dialogs.h"
#include "base/run_context.h"
#include "base/task_lanes.h"
#include "log/activity_log.h"
#include "settings/settings_file.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "window/window_state.h"

// A signed-in game session against a live local game server, for tests of game work:
// the main window's state as first built, empty game records, a log on a fixed clock,
// scripted boxes, a program that records instead of ending, the task lanes, and the client's
// cookie jar holding a login of kPlayer.
//
//   class SellTest : public floravin::test::GameSessionTest {};
//   TEST_F(SellTest, ...) { SellGoods(session_, "21", "12"); EXPECT_EQ(LogMessages(), ...); }
namespace floravin::test {

// A ProgramControl that records what was asked of it.
class RecordingProgram final : public ProgramControl {
 public:
  void RemoveTrayIcon() override { calls.push_back("RemoveTrayIcon"); }
  void EndProgram(int exitCode) override {
    calls.push_back("EndProgram");
    exitCodes.push_back(exitCode);
  }
  // Ending once asked to end, as the program is.
  bool Ending() const override { return !exitCodes.empty(); }
  std::vector<std::string> calls;
  std::vector<int> exitCodes;
};

class GameSessionTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kPlayer = 10001;

  GameSessionTest();
  ~GameSessionTest() override;

  // Puts a login of uin into the client's cookie jar (the jar is cleared first).
  void SignInClient(std::int64_t uin);
  // The messages of the log lines so far, without time stamps and line ends.
  std::vector<std::string> LogMessages() const;
  // The paths of the game calls the server received, oldest first.
  std::vector<std::string> GamePaths();

  LocalServer server_;
  testing::TempFolder folder_;
  ManualClock clock_{DefaultServerTestTime()};
  ActivityLog log_{clock_};
  WindowState window_;
  GameRecords records_;
  ScriptedDialogs dialogs_;
  RecordingProgram program_;
  // A failed task is one line in the log, as in the program.
  TaskLanes lanes_{[this](const TaskFailure& f) { log_.LogActivity(TaskFailureMessage(f)); }};
  SettingsFile settings_{folder_.Path()};
  RunContext session_;
};

}  // namespace floravin::test
