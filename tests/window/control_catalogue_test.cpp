#include "window/control_catalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/input_router.h"
#include "handlers/run_host.h"
#include "settings/window_settings.h"
#include "support/recording_program.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "window/login_window_layout.h"
#include "window/main_window_layout.h"

// The catalogue is the one list of the windows' controls: whatever names a control (a layout,
// a settings key, a handler) must name one of it. Each check below is a function of what it
// looks at, so each is also shown to catch a misspelt name planted in a copy.
namespace floravin {
namespace {

// The faults of a layout against the catalogue: a control it lacks (or holds for the other
// window), one of another kind, a catalogue control the layout leaves out.
std::vector<std::string> LayoutFaults(const WindowLayout& layout, ControlWindow window) {
  std::vector<std::string> faults;
  std::set<std::string_view> placed;
  for (const ControlLayout& control : layout.controls) {
    const ControlEntry* entry = FindControl(window, control.name);
    if (entry == nullptr) {
      faults.push_back("not in the catalogue: " + control.name);
      continue;
    }
    if (entry->kind != control.kind) faults.push_back("another kind: " + control.name);
    placed.insert(entry->name);
  }
  for (const ControlEntry& entry : kControlCatalogue) {
    if (entry.window == window && !placed.contains(entry.name))
      faults.push_back("not in the layout: " + std::string(entry.name));
  }
  return faults;
}

// The faults of settings keys: a key that is no stored option of the main window's catalogue.
std::vector<std::string> SettingsKeyFaults(const std::vector<std::string>& keys) {
  std::vector<std::string> faults;
  for (const std::string& key : keys) {
    const ControlEntry* entry = FindControl(ControlWindow::kMain, key);
    if (entry == nullptr || entry->setting != ControlSetting::kOption || entry->settingsKey != key)
      faults.push_back("no stored control: " + key);
  }
  return faults;
}

// The faults of the controls handlers listen to: a name the window's catalogue lacks.
std::vector<std::string> HandlerFaults(const InputRouter& router, ControlWindow window) {
  std::vector<std::string> faults;
  for (const std::string& name : router.Controls())
    if (FindControl(window, name) == nullptr) faults.push_back("no such control: " + name);
  return faults;
}

std::vector<std::string> StoredKeys() {
  std::vector<std::string> keys;
  for (const StoredControl& control : StoredControls()) keys.emplace_back(control.name);
  return keys;
}

TEST(ControlCatalogue, EachWindowsNamesAreUniqueAndEachIdIsItsPosition) {
  std::map<ControlWindow, std::set<std::string_view>> names;
  for (std::size_t i = 0; i < kControlCatalogue.size(); ++i) {
    const ControlEntry& entry = kControlCatalogue[i];
    EXPECT_EQ(entry.id.Position(), i) << entry.name;
    EXPECT_FALSE(entry.name.empty()) << i;
    EXPECT_TRUE(names[entry.window].insert(entry.name).second) << "twice: " << entry.name;
  }
}

TEST(ControlCatalogue, AnIdIsItsNameWhereANameIsWanted) {
  const std::string_view name = kAutoSowBox;
  EXPECT_EQ(name, "自身_自动播种");
  EXPECT_TRUE(std::string("自身_自动播种") == kAutoSowBox);
  EXPECT_FALSE(std::string("自身_自动播种") == kAutoBuySeedBox);
  EXPECT_EQ(FindControl(ControlWindow::kMain, "自身_自动播种"), &ControlOf(kAutoSowBox));
  // Each window has a caption of this name; the other window's name is not found.
  EXPECT_EQ(FindControl(ControlWindow::kLogin, "标签1"), &ControlOf(kLoginCaption1));
  EXPECT_EQ(FindControl(ControlWindow::kMain, "标签1"), &ControlOf(kBusyPanelCaption));
  EXPECT_EQ(FindControl(ControlWindow::kLogin, "自身_自动播种"), nullptr);
  EXPECT_EQ(FindControl(ControlWindow::kMain, WindowState::kWindow), nullptr);
}

TEST(ControlCatalogue, EveryLayoutControlIsCataloguedWithItsKindAndEveryEntryIsLaidOut) {
  EXPECT_EQ(LayoutFaults(MainWindowLayout(), ControlWindow::kMain), std::vector<std::string>{});
  EXPECT_EQ(LayoutFaults(LoginWindowLayout(), ControlWindow::kLogin), std::vector<std::string>{});
}

TEST(ControlCatalogue, AMisspeltOrMiskindedLayoutControlIsCaught) {
  WindowLayout layout = MainWindowLayout();
  for (ControlLayout& control : layout.controls) {
    if (control.name == "自身_自动播种") control.name = "自身_自动撥种";
    if (control.name == "显示_状态信息") control.kind = ControlKind::Label;
  }
  EXPECT_EQ(LayoutFaults(layout, ControlWindow::kMain),
            (std::vector<std::string>{"another kind: 显示_状态信息",
                                      "not in the catalogue: 自身_自动撥种",
                                      "not in the layout: 自身_自动播种"}));
  // A main-window control laid out in the login window.
  WindowLayout login = LoginWindowLayout();
  login.controls.push_back(MainWindowLayout().controls.front());
  EXPECT_EQ(LayoutFaults(login, ControlWindow::kLogin),
            std::vector<std::string>{"not in the catalogue: 显示_顶部广告"});
}

TEST(ControlCatalogue, EverySettingsKeyIsAStoredControlOfItsKind) {
  EXPECT_EQ(SettingsKeyFaults(StoredKeys()), std::vector<std::string>{});
  ASSERT_EQ(StoredControls().size(), 31u);
  for (const StoredControl& control : StoredControls()) {
    const ControlKind kind = ControlOf(control.id).kind;
    switch (control.kind) {
      case StoredControlKind::kCheckBox:
        EXPECT_EQ(kind, ControlKind::CheckBox) << control.name;
        break;
      case StoredControlKind::kEditBox:
        EXPECT_EQ(kind, ControlKind::EditBox) << control.name;
        break;
      case StoredControlKind::kPlantChoice:
      case StoredControlKind::kWaterPlantChoice:
      case StoredControlKind::kIndexChoice:
        EXPECT_EQ(kind, ControlKind::ComboBox) << control.name;
        break;
    }
  }
  // The login's own keys are its number and password boxes.
  EXPECT_EQ(kLoginNumberKey, "登陆_QQ号码");
  EXPECT_EQ(kLoginPasswordKey, "登陆_QQ密码");
  EXPECT_EQ(FindControl(ControlWindow::kLogin, kLoginNumberKey), &ControlOf(kLoginNumber));
  EXPECT_EQ(FindControl(ControlWindow::kLogin, kLoginPasswordKey), &ControlOf(kLoginPassword));
}

TEST(ControlCatalogue, AMisspeltOrUnstoredSettingsKeyIsCaught) {
  std::vector<std::string> keys = StoredKeys();
  keys.push_back("好友_自动摘收");  // misspelt
  keys.push_back("辅助_自动操作");  // a control, but not a stored one
  EXPECT_EQ(SettingsKeyFaults(keys), (std::vector<std::string>{"no stored control: 好友_自动摘收",
                                                               "no stored control: 辅助_自动操作"}));
}

class CatalogueHandlersTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  SettingsFile settings_{folder_.Path()};
  ScriptedDialogs dialogs_;
  testing::RecordingProgram program_;
  TaskLanes lanes_;
  RunHost host_{SystemClock::Instance(), dialogs_, program_, lanes_, settings_,
                ServiceAddresses::AllAt("http://127.0.0.1:1")};
};

TEST_F(CatalogueHandlersTest, EveryControlTheRunsHandlersListenToIsCatalogued) {
  const std::vector<std::string> controls = host_.router().Controls();
  // The settings options, the work buttons, the shop page, the crop page, the friend trees.
  EXPECT_GE(controls.size(), 29u + 3u);
  EXPECT_EQ(HandlerFaults(host_.router(), ControlWindow::kMain), std::vector<std::string>{});
}

TEST_F(CatalogueHandlersTest, AHandlerOnAMisspeltControlIsCaught) {
  InputRouter router;
  router.On(kStartWorkButton, ControlEvent::Clicked, [](RunContext&, const ControlInput&) {});
  router.On("功能_开始功作", ControlEvent::Clicked, [](RunContext&, const ControlInput&) {});
  router.On(kLoginButton, ControlEvent::Clicked, [](RunContext&, const ControlInput&) {});
  EXPECT_EQ(HandlerFaults(router, ControlWindow::kMain),
            (std::vector<std::string>{"no such control: 功能_开始功作",
                                      "no such control: 功能_用户登陆"}));
}

}  // namespace
}  // namespace floravin
