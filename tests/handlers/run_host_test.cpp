/*
 * Checks how the host joins the window state, settings, log, timers and work cycle of one session.
 * Dispatch stands for user input: a test first changes the state, as the window would, and then
 * reports the event, and only the event makes the host store a value. Stored values can be read at
 * once, while the file is written behind the caller's back, so tests call Flush before they look
 * at the disk. The timer tests drive a manual clock and call RunDue themselves, so no real time
 * passes.
 */
#include "handlers/run_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>

#include "support/scripted_dialogs.h"
#include "settings/window_settings.h"
#include "support/recording_program.h"
#include "support/temp_folder.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

// The host is declared last because it is built from the other members, and it is destroyed first,
// while they still exist.
class RunHostTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  SettingsFile settings_{folder_.Path()};
  ScriptedDialogs dialogs_;
  testing::RecordingProgram program_;
  TaskLanes lanes_;
  RunHost host_{SystemClock::Instance(), dialogs_, program_, lanes_, settings_,
                    ServiceAddresses::AllAt("http://127.0.0.1:1")};

  // Gives the one event that counts as input for each kind. The three kinds of choice share
  // ItemChosen through the default.
  ControlEvent UserEvent(StoredControlKind kind) {
    switch (kind) {
      case StoredControlKind::kCheckBox:
        return ControlEvent::Clicked;
      case StoredControlKind::kEditBox:
        return ControlEvent::TextChanged;
      default:
        return ControlEvent::ItemChosen;
    }
  }

  // Gives the control a value of its kind that differs from its initial one.
  void Change(const StoredControl& control) {
    WindowState& window = host_.window();
    switch (control.kind) {
      case StoredControlKind::kCheckBox:
        window.SetChecked(control.name, !window.Checked(control.name));
        break;
      case StoredControlKind::kEditBox:
        window.SetText(control.name, "42");
        break;
      case StoredControlKind::kPlantChoice:
        // The plant gets the number 101, far from any position in the box, so storing the index by
        // mistake would show.
        window.AddComboItem(control.name, {"玫瑰", 101});
        // AddComboItem appends, so the new entry is the last one: with n entries its index is n -
        // 1.
        window.SetIndex(control.name, static_cast<int>(window.ComboItems(control.name).size()) - 1);
        break;
      case StoredControlKind::kWaterPlantChoice:
        window.SetIndex(control.name, 3);
        break;
      case StoredControlKind::kIndexChoice:
        window.SetIndex(control.name, 1);
        break;
    }
  }

  std::optional<std::string> Stored(std::string_view key) {
    return settings_.Find(kSettingsSection, key);
  }
};

TEST_F(RunHostTest, StartsFromTheMainWindowsLayout) {
  EXPECT_EQ(host_.window().Text("功能_开始工作"), "开始工作");
  EXPECT_FALSE(host_.window().Visible("显示_数据获取"));
  // The addresses are compared because the session has to share these objects with the host;
  // copies would drift apart.
  EXPECT_EQ(&host_.session().window, &host_.window());
  EXPECT_EQ(&host_.session().log, &host_.log());
  EXPECT_EQ(host_.startTick().load(), 0);
}

TEST_F(RunHostTest, UserInputOnEachStoredControlWritesItsKey) {
  // Pins the number of stored controls, so one dropped from the table is noticed although the loop
  // would simply skip it.
  ASSERT_EQ(StoredControls().size(), 31u);
  for (const StoredControl& control : StoredControls()) {
    Change(control);
    // The value is read back without Flush: Find must give the new value before the file has it.
    host_.Dispatch({std::string(control.name), UserEvent(control.kind)});
    const auto stored = Stored(control.name);
    ASSERT_TRUE(stored.has_value()) << control.name;
    switch (control.kind) {
      case StoredControlKind::kCheckBox:
        EXPECT_EQ(*stored, host_.window().Checked(control.name) ? "真" : "假") << control.name;
        break;
      case StoredControlKind::kEditBox:
        EXPECT_EQ(*stored, "42") << control.name;
        break;
      case StoredControlKind::kPlantChoice:
        // A plant choice stores the number of its entry, unlike the two kinds below, which store
        // the index.
        EXPECT_EQ(*stored, "101") << control.name;
        break;
      case StoredControlKind::kWaterPlantChoice:
        EXPECT_EQ(*stored, "3") << control.name;
        break;
      case StoredControlKind::kIndexChoice:
        EXPECT_EQ(*stored, "1") << control.name;
        break;
    }
  }
}

TEST_F(RunHostTest, StateChangesAndOtherEventsWriteNothing) {
  for (const StoredControl& control : StoredControls()) {
    Change(control);
    // Restoring settings at start-up changes the state, never reports input.
    for (ControlEvent other : {ControlEvent::Clicked, ControlEvent::TextChanged,
                               ControlEvent::ItemChosen, ControlEvent::DoubleClicked}) {
      // For each kind the three events that are not its input are sent. A text change reported for
      // a check box, for example, must not store it.
      if (other != UserEvent(control.kind)) host_.Dispatch({std::string(control.name), other});
    }
  }
  // Loading sets many controls at once. If it counted as input, every start would write the file.
  LoadSettings(host_.window(), settings_);
  lanes_.WaitIdle();
  EXPECT_TRUE(settings_.Flush());
  // The missing file is the proof: a single stored key would have created it in the flush.
  EXPECT_FALSE(std::filesystem::exists(settings_.Path()));
}

// Typing in a settings box through the router, as the window does: no keystroke waits for
// the disk, reads see the newest text at once, and the file ends with the last text.
TEST_F(RunHostTest, ABurstOfKeystrokesNeverWaitsForTheDiskAndEndsWithTheLastValue) {
  constexpr std::string_view kBox = "时间_个人间隔";
  // Two one-shot gates: the first tells the test that the writer has arrived, the second keeps the
  // writer there until the test is done looking.
  std::latch writerInside(1), releaseWriter(1);
  std::atomic<int> replacements = 0;
  settings_.SetWriteFault([&](AtomicWriteStep step) {
    // The first file replacement waits inside the writer until the test lets it go.
    if (step == AtomicWriteStep::kTemporaryCreated && replacements++ == 0) {
      writerInside.count_down();
      releaseWriter.wait();
    }
    // Returning true lets the step go on; the hook here delays a write but does not make one fail.
    return true;
  });
  const auto type = [&](int text) {
    host_.window().SetText(kBox, std::to_string(text));
    host_.Dispatch({std::string(kBox), ControlEvent::TextChanged});
  };
  type(1);
  // Without this wait the later keystrokes might join the first replacement, and nothing would be
  // held while they are typed.
  writerInside.wait();
  // The other 99 keystrokes while the writer is stuck in the file system. Should one of them
  // wait for it, the test fails instead of hanging.
  auto typing = std::async(std::launch::async, [&] {
    for (int text = 2; text <= 100; ++text) type(text);
  });
  const bool typingReturned = typing.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Both observations are taken before the writer is released, as afterwards the file may appear
  // at any moment.
  std::optional<std::string> seenWhileHeld = Stored(kBox);
  const bool fileThereWhileHeld = std::filesystem::exists(settings_.Path());
  // The release has to come before the assertion. A failed assertion leaves the test, and the
  // destructor of the future waits for the typing thread, which could then wait for the held
  // writer forever.
  releaseWriter.count_down();
  ASSERT_TRUE(typingReturned) << "a keystroke waited for the writer";
  EXPECT_EQ(seenWhileHeld, "100");
  EXPECT_FALSE(fileThereWhileHeld);

  EXPECT_TRUE(settings_.Flush());
  EXPECT_EQ(testing::ReadFileBytes(settings_.Path()), "[软件设置]\n时间_个人间隔=100\n");
  // The first replacement carries 1, the second the final 100; the values 2 to 99 are overtaken
  // before they reach the disk.
  EXPECT_EQ(replacements, 2) << "the keystrokes behind the held one go into one replacement";
  EXPECT_EQ(host_.log().Text(), "");
  // The hook captures local variables by reference while settings_ outlives the test body, so it
  // has to be taken out before they go.
  settings_.SetWriteFault({});
}

TEST_F(RunHostTest, ASettingsFileThatCannotBeWrittenIsToldOnceInTheLog) {
  // Something that is not a file stands where the settings file belongs.
  std::filesystem::create_directories(settings_.Path());
  for (const StoredControl& control : StoredControls()) {
    Change(control);
    host_.Dispatch({std::string(control.name), UserEvent(control.kind)});
  }
  // Flush reports the failure to its caller, and the log is read only afterwards, when the writer
  // has had its try.
  EXPECT_FALSE(settings_.Flush());
  const std::string log = host_.log().Text();
  const auto told = log.find("保存设置失败: 配置文件 " + settings_.Path().string());
  ASSERT_NE(told, std::string::npos) << log;
  // The search goes on one position behind the first hit, so it finds only a second report. All
  // the controls were changed, yet one message is enough.
  EXPECT_EQ(log.find("保存设置失败", told + 1), std::string::npos) << log;
}

// The main window's timers tick in the core, with the periods the window's layout gives them;
// the banner's frame timer alone stays with the window.
TEST(RunHostTimers, TheWindowsTimersRunInTheCoreWithTheLayoutsPeriods) {
  ManualClock clock;
  testing::TempFolder folder;
  SettingsFile settings(folder.Path());
  ScriptedDialogs dialogs;
  testing::RecordingProgram program;
  TaskLanes lanes;
  RunHost host(clock, dialogs, program, lanes, settings,
                   ServiceAddresses::AllAt("http://127.0.0.1:1"));
  int timers = 0;
  for (const ControlLayout& control : MainWindowLayout().controls) {
    if (control.kind != ControlKind::Timer) continue;
    ++timers;
    if (control.name == "时钟_特效时钟") {
      // The frame timer is in the layout like the others, but the host must give it no due time.
      EXPECT_EQ(host.timers().NextDue(control.name), std::nullopt);
      continue;
    }
    EXPECT_EQ(host.timers().Interval(control.name), control.periodMs) << control.name;
    if (control.periodMs > 0) {
      // The clock has not moved since the host was built, so the first due time equals the period.
      // A timer with a period of 0 has only its interval checked.
      EXPECT_EQ(host.timers().NextDue(control.name), control.periodMs) << control.name;
    }
  }
  // Guards against a loop that finds no timers and so checks nothing.
  EXPECT_EQ(timers, 7);
}

// The buttons and the clock reach the work cycle and the timed operation through the host.
TEST(RunHostTimers, TheWorkButtonsAndTheTimedOperationAreJoinedIn) {
  // Two seconds before the operation set below for 23:05, so one tick can pass without it and the
  // next one reaches it.
  ManualClock clock(LocalTime{2024, 5, 1, 23, 4, 58});
  testing::TempFolder folder;
  SettingsFile settings(folder.Path());
  ScriptedDialogs dialogs;
  testing::RecordingProgram program;
  TaskLanes lanes;
  std::atomic<int> sweeps{0};
  WorkSteps steps;
  // Counts the sweeps instead of contacting a server. The counter is atomic because the sweep may
  // run on a lane's thread.
  steps.friendSweep = [&](RunContext&) { ++sweeps; };
  RunHost host(clock, dialogs, program, lanes, settings,
                   ServiceAddresses::AllAt("http://127.0.0.1:1"), SessionAutomation{steps});
  WindowState& window = host.window();

  host.Dispatch({"功能_开始工作", ControlEvent::Clicked});
  // 18000000 ms are five hours. The interval is set within the click itself, before the sweep has
  // to be finished.
  EXPECT_EQ(host.timers().Interval("时钟_扫描好友"), 18000000);
  EXPECT_FALSE(window.Enabled("功能_开始工作"));
  lanes.WaitIdle();
  // The clock stands still, so this one sweep comes from the click and not from the timer.
  EXPECT_EQ(sweeps, 1);
  host.Dispatch({"功能_停止工作", ControlEvent::Clicked});
  // Stopping sets the interval to 0, which keeps the timer from starting further sweeps.
  EXPECT_EQ(host.timers().Interval("时钟_扫描好友"), 0);
  EXPECT_TRUE(window.Enabled("功能_开始工作"));

  window.SetChecked("辅助_自动操作", true);
  window.SetIndex("辅助_自动操作_操作", 3);  // 关闭软件
  window.SetText("辅助_自动操作_小时", "23");
  window.SetText("辅助_自动操作_分钟", "5");
  clock.Advance(std::chrono::milliseconds(1000));  // 23:04:59: the clock's first tick
  host.timers().RunDue();
  // At 23:04:59 the minute is still 4, so the operation set for minute 5 must not run yet.
  EXPECT_TRUE(program.ExitCodes().empty());
  clock.Advance(std::chrono::milliseconds(1000));  // 23:05:00
  host.timers().RunDue();
  // The operation ends the program with code 0, and the list shows that it did so once.
  EXPECT_EQ(program.ExitCodes(), std::vector<int>{0});
  // Tasks still running would use the local variables, which are destroyed when the test returns.
  lanes.WaitIdle();
}

}  // namespace
}  // namespace floravin
