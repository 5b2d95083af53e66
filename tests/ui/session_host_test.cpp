/*
 * Checks that user input on a stored control is written to the settings file under the control's
 * name, while a change of window state alone writes nothing. The fixture builds a session host
 * over a settings file in a temporary folder, with test doubles for the dialogs and the program. A
 * test first changes the window state and then dispatches an event; the event carries only the
 * control's name and the kind of input, so the value written comes from the state.
 */
#include "ui/session_host.h"

#include <gtest/gtest.h>

#include "support/scripted_dialogs.h"
#include "settings/window_settings.h"
#include "support/recording_program.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

class SessionHostTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse. The folder must exist before
  // settings_ takes its path, and host_ stands last because it is built from the members above and
  // must go before them.
  testing::TempFolder folder_;
  SettingsFile settings_{folder_.Path()};
  ScriptedDialogs dialogs_;
  testing::RecordingProgram program_;
  TaskLanes lanes_;
  SessionHost host_{SystemClock::Instance(), dialogs_, program_, lanes_, settings_,
                    ServiceAddresses::AllAt("http://127.0.0.1:1")};

  // Gives the one event that counts as user input for this kind of control. The default branch
  // serves both combo box kinds, so a new kind would also be taken for a combo box until it gets
  // its own case.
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
        window.AddComboItem(control.name, {"玫瑰", 101});
        // The new item was added at the end, so the last index selects it however many items the
        // box already held.
        window.SetIndex(control.name, static_cast<int>(window.ComboItems(control.name).size()) - 1);
        break;
      case StoredControlKind::kWaterPlantChoice:
        window.SetIndex(control.name, 3);
        break;
    }
  }

  std::optional<std::string> Stored(std::string_view key) {
    return settings_.Find(kSettingsSection, key);
  }
};

TEST_F(SessionHostTest, StartsFromTheMainWindowsLayout) {
  EXPECT_EQ(host_.window().Text("功能_开始工作"), "开始工作");
  EXPECT_FALSE(host_.window().Visible("显示_数据获取"));
  // Addresses are compared, not contents: the session must work on the host's own window and log,
  // not on copies.
  EXPECT_EQ(&host_.session().window, &host_.window());
  EXPECT_EQ(&host_.session().log, &host_.log());
  EXPECT_EQ(host_.startTick().load(), 0);
}

TEST_F(SessionHostTest, UserInputOnEachStoredControlWritesItsKey) {
  ASSERT_EQ(StoredControls().size(), 27u);
  for (const StoredControl& control : StoredControls()) {
    Change(control);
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
        // A plant choice is stored as the value of the chosen item, 101, while the water plant
        // choice below is stored as its index, 3, and not as the item's value.
        EXPECT_EQ(*stored, "101") << control.name;
        break;
      case StoredControlKind::kWaterPlantChoice:
        EXPECT_EQ(*stored, "3") << control.name;
        break;
    }
  }
}

TEST_F(SessionHostTest, StateChangesAndOtherEventsWriteNothing) {
  for (const StoredControl& control : StoredControls()) {
    Change(control);
    // Restoring settings at start-up changes the state, never reports input.
    for (ControlEvent other : {ControlEvent::Clicked, ControlEvent::TextChanged,
                               ControlEvent::ItemChosen, ControlEvent::DoubleClicked}) {
      if (other != UserEvent(control.kind)) host_.Dispatch({std::string(control.name), other});
    }
  }
  LoadSettings(host_.window(), settings_);
  // Work still queued on the lanes could write after the check, so the test waits for it first.
  lanes_.WaitIdle();
  // A single write would have created the file, so its absence shows that none happened.
  EXPECT_FALSE(std::filesystem::exists(settings_.Path()));
}

TEST_F(SessionHostTest, ASettingsFileThatCannotBeWrittenIsToldOnceInTheLog) {
  // Something that is not a file stands where the settings file belongs.
  std::filesystem::create_directories(settings_.Path());
  for (const StoredControl& control : StoredControls()) {
    Change(control);
    host_.Dispatch({std::string(control.name), UserEvent(control.kind)});
  }
  const std::string log = host_.log().Text();
  const auto told = log.find("保存设置失败: 配置文件 " + settings_.Path().string());
  ASSERT_NE(told, std::string::npos) << log;
  // Each control's dispatch tries to save again, so searching on from just past the first message
  // shows that the later failures stayed silent.
  EXPECT_EQ(log.find("保存设置失败", told + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace floravin
