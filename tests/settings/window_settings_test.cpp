/*
 * Checks how the main window's controls are stored in and loaded from the settings file. The
 * fixture opens a window in its starting state with a known list of plants. Tests then change
 * controls and call SaveSetting, or write file bytes by hand and call LoadSettings, and compare
 * controls, keys or bytes. Tick boxes are stored as 真 or 假, edits as their text, the sowing choice
 * by plant number and the other two choices by index.
 */
#include "settings/window_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "support/temp_folder.h"
#include "text/gbk.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// Together with kClearAtStart this serves twice: as the expected starting state, and as the list
// of boxes to flip in the round trip.
const char* const kTickedAtStart[] = {
    "自身_自动摘取", "自身_扫描判断", "自身_自动阳光", "自身_自动杀虫", "自身_自动锄草",
    "好友_自动摘取", "好友_自动阳光", "好友_自动杀虫", "好友_自动锄草", "辅助_自动摇花",
    "辅助_自动挖宝", "辅助_自动送花", "辅助_自动浇水", "自身_成熟守护"};
const char* const kClearAtStart[] = {"自身_自动买种", "自身_自动开地", "自身_自动出售",
                                     "好友_自动经验", "辅助_自动嫁接", "辅助_领取礼包",
                                     "自身_自动播种", "自身_自动选种"};

using SowingItems = std::vector<std::pair<std::string, std::int64_t>>;
// The numbers do not follow the order of the list (index 2 is 233, index 3 is 218), so a test can
// tell a stored number from a stored index.
const SowingItems kSowing = {{"牵牛花", 216}, {"蒲公英", 217}, {"梅花", 233}, {"雏菊", 218}};

// The main window as it opens, with these plants in the sowing choice (the shop list fills
// it before the settings are read).
void OpenSettingsPage(WindowState& window, const SowingItems& sowing = kSowing) {
  // The plants have to be in the list before LoadSettings runs, because a stored number is looked
  // up among the items present.
  FillInitialState(MainWindowLayout(), window);
  for (const auto& [text, value] : sowing) window.AddComboItem("自身_播种设置", {text, value});
  window.SetIndex("自身_播种设置", 0);
}

class WindowSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenSettingsPage(window); }

  // The default "<absent>" tells a missing key from one that is stored with an empty value.
  std::string Stored(std::string_view key) const { return ReadSetting(file, key, "<absent>"); }

  // temp stays declared before file: file is built from its path, and is destroyed before the
  // folder goes.
  TempFolder temp;
  SettingsFile file{temp.Path()};
  WindowState window;
};

TEST_F(WindowSettingsTest, KeyTableHasEveryStoredControlOnce) {
  std::set<std::string_view> names;
  // The set drops repeated names, so equal counts of 31 prove that no control is listed twice.
  for (const auto& c : StoredControls()) names.insert(c.name);
  EXPECT_EQ(StoredControls().size(), 31u);
  EXPECT_EQ(names.size(), 31u);
  // The timed operation is not kept between runs, and the login keys go through ReadSetting and
  // WriteSetting directly.
  for (const char* name : {"辅助_自动操作", "辅助_自动操作_操作", "辅助_自动操作_小时",
                           "辅助_自动操作_分钟", "登陆_QQ号码", "登陆_QQ密码"})
    EXPECT_EQ(FindStoredControl(name), nullptr) << name;
}

TEST_F(WindowSettingsTest, NoFileKeepsTheWindowsStartingStates) {
  LoadSettings(window, file);
  for (const char* name : kTickedAtStart) EXPECT_TRUE(window.Checked(name)) << name;
  for (const char* name : kClearAtStart) EXPECT_FALSE(window.Checked(name)) << name;
  EXPECT_EQ(window.Text("时间_好友间隔"), "300");
  EXPECT_EQ(window.Text("时间_个人间隔"), "20");
  EXPECT_EQ(window.Text("时间_列表间隔"), "1440");
  EXPECT_EQ(window.Text("辅助_送花目标"), "");
  EXPECT_EQ(window.Index("自身_播种设置"), 0);
  EXPECT_EQ(window.Index("自身_种水设置"), 0);
  EXPECT_EQ(window.ComboItems("自身_种水设置").at(0).text, "不种水生");
  EXPECT_EQ(window.Index("自身_选种目标"), 0);
  EXPECT_EQ(window.ComboItems("自身_选种目标").at(0).text, "金币最多");
  EXPECT_FALSE(std::filesystem::exists(file.Path())) << "loading writes nothing";
}

// Each box is set to the opposite of its starting state, so a load that did nothing could not
// pass.
TEST_F(WindowSettingsTest, EveryKindRoundTrips) {
  for (const char* name : kTickedAtStart) window.SetChecked(name, false);
  for (const char* name : kClearAtStart) window.SetChecked(name, true);
  window.SetText("时间_好友间隔", "45");
  window.SetText("时间_个人间隔", "7");
  // An empty text is a value too: it has to come back empty, not as the starting 1440.
  window.SetText("时间_列表间隔", "");
  window.SetText("辅助_送花目标", "123456");
  window.SetText("辅助_浇水目标", "654321");
  window.SetIndex("自身_播种设置", 3);
  window.SetIndex("自身_种水设置", 9);
  window.SetIndex("自身_选种目标", 1);
  // Every save goes into the same file, and the Flush after the loop puts them on disk before the
  // bytes are read.
  for (const auto& c : StoredControls()) ASSERT_TRUE(SaveSetting(c.name, window, file)) << c.name;
  ASSERT_TRUE(file.Flush());
  const std::string written = ReadFileBytes(file.Path());

  // A second window in its starting state stands for the next program start; whatever matches the
  // first window came from the file.
  WindowState restarted;
  OpenSettingsPage(restarted);
  LoadSettings(restarted, file);
  for (const auto& c : StoredControls()) {
    const auto before = window.Get(c.name);
    const auto after = restarted.Get(c.name);
    EXPECT_EQ(after.checked, before.checked) << c.name;
    EXPECT_EQ(after.text, before.text) << c.name;
    EXPECT_EQ(after.index, before.index) << c.name;
  }
  EXPECT_EQ(Stored("自身_自动摘取"), "假");
  EXPECT_EQ(Stored("自身_自动买种"), "真");
  // Index 3 of the plants is stored as 218, the number of 雏菊, while the water plant at index 9
  // below is stored as 9.
  EXPECT_EQ(Stored("自身_播种设置"), "218");
  EXPECT_EQ(Stored("自身_种水设置"), "9");
  EXPECT_EQ(Stored("自身_自动选种"), "真");
  EXPECT_EQ(Stored("自身_选种目标"), "1");
  EXPECT_EQ(Stored("时间_列表间隔"), "");
  EXPECT_EQ(ReadFileBytes(file.Path()), written) << "loading leaves the file as it was";
}

TEST_F(WindowSettingsTest, OnlyExactTrueTicksABox) {
  // A key that is present with any other value clears the box: 好友_自动杀虫 starts ticked, and 1
  // unticks it.
  WriteFileBytes(file.Path(),
                 "[软件设置]\n好友_自动杀虫=1\n好友_自动阳光= 真 \n自身_自动锄草=真真\n"
                 "自身_自动买种=真\n");
  LoadSettings(window, file);
  EXPECT_FALSE(window.Checked("好友_自动杀虫"));
  EXPECT_TRUE(window.Checked("好友_自动阳光")) << "blanks around a value are not part of it";
  EXPECT_FALSE(window.Checked("自身_自动锄草"));
  EXPECT_TRUE(window.Checked("自身_自动买种"));
  EXPECT_TRUE(window.Checked("自身_自动摘取")) << "absent key keeps the box";
}

TEST_F(WindowSettingsTest, ClickingABoxStoresOnlyItsOwnKey) {
  // The file says 假 for 自身_自动摘取 while the window has it ticked. Saving another box must not carry
  // the window's state over this line, and the \r\n line ends stay.
  WriteFileBytes(file.Path(), "[软件设置]\r\n自身_自动摘取=假\r\n");
  window.SetChecked("好友_自动阳光", false);
  ASSERT_TRUE(SaveSetting("好友_自动阳光", window, file));
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(ReadFileBytes(file.Path()), "[软件设置]\r\n自身_自动摘取=假\r\n好友_自动阳光=假\r\n");
}

TEST_F(WindowSettingsTest, SowingPlantIsStoredAndFoundByItsNumber) {
  window.SetIndex("自身_播种设置", 2);  // 梅花
  ASSERT_TRUE(SaveSetting("自身_播种设置", window, file));
  EXPECT_EQ(Stored("自身_播种设置"), "233");

  WindowState reordered;
  // 梅花 moves from index 2 to index 1 here, so loading 233 gives 1; a stored index would have
  // chosen 牵牛花.
  OpenSettingsPage(reordered, {{"雏菊", 218}, {"梅花", 233}, {"牵牛花", 216}});
  LoadSettings(reordered, file);
  EXPECT_EQ(reordered.Index("自身_播种设置"), 1);
}

TEST_F(WindowSettingsTest, UnknownSowingPlantLeavesTheSelection) {
  // The stored text has to match a plant's number exactly. Read as a decimal number, 0216 would be
  // 216 and move the selection to index 0; instead it stays at 1.
  for (const char* stored : {"0", "999", "\"216 \"", "0216", ""}) {
    WriteFileBytes(file.Path(), std::string("[软件设置]\n自身_播种设置=") + stored + "\n");
    window.SetIndex("自身_播种设置", 1);
    LoadSettings(window, file);
    EXPECT_EQ(window.Index("自身_播种设置"), 1) << stored;
  }
}

TEST_F(WindowSettingsTest, WaterPlantIsStoredByIndex) {
  window.SetIndex("自身_种水设置", 3);
  ASSERT_EQ(window.ComboItems("自身_种水设置")[3].text, "睡莲(水)");
  ASSERT_TRUE(SaveSetting("自身_种水设置", window, file));
  EXPECT_EQ(Stored("自身_种水设置"), "3");
  ASSERT_TRUE(file.Flush());

  struct Case {
    const char* stored;
    int index;
  };
  // Outside the list the first item (no water plant) is chosen.
  for (const Case c : {Case{"3", 3}, Case{"9", 9}, Case{"10", 0}, Case{"-1", 0}, Case{"abc", 0},
                       Case{"2x", 2}, Case{"99999999999999999999", 0}}) {
    WriteFileBytes(file.Path(), std::string("[软件设置]\n自身_种水设置=") + c.stored + "\n");
    // No case expects 5, so each result comes from the load. Unlike the sowing choice, a bad value
    // does not leave the selection alone: 10 is one past the last index and gives 0, as do text
    // and a number too large to hold, while 2x counts as its leading 2.
    window.SetIndex("自身_种水设置", 5);
    LoadSettings(window, file);
    EXPECT_EQ(window.Index("自身_种水设置"), c.index) << c.stored;
  }
}

// Each keystroke is stored and read back at once; with the disk keeping up, the file holds
// each text in turn. (Keystrokes faster than the disk go into one write: RunHost tests.)
TEST_F(WindowSettingsTest, EveryKeystrokeWritesTheKey) {
  window.SetText("时间_个人间隔", "");
  window.SetText("时间_个人间隔", "1");
  ASSERT_TRUE(SaveSetting("时间_个人间隔", window, file));
  // Read before the Flush: a stored value is visible through the same SettingsFile while its write
  // may still be waiting for the disk.
  EXPECT_EQ(Stored("时间_个人间隔"), "1");
  ASSERT_TRUE(file.Flush());
  // A file made from nothing gets \n line ends.
  EXPECT_EQ(ReadFileBytes(file.Path()), "[软件设置]\n时间_个人间隔=1\n");
  window.SetText("时间_个人间隔", "15");
  ASSERT_TRUE(SaveSetting("时间_个人间隔", window, file));
  EXPECT_EQ(Stored("时间_个人间隔"), "15");
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(ReadFileBytes(file.Path()), "[软件设置]\n时间_个人间隔=15\n");
}

TEST_F(WindowSettingsTest, TimedOperationIsNeverStored) {
  window.SetChecked("辅助_自动操作", true);
  window.SetText("辅助_自动操作_小时", "23");
  // SaveSetting answers false for a control outside the key table and writes nothing, so no file
  // appears.
  for (const char* name :
       {"辅助_自动操作", "辅助_自动操作_操作", "辅助_自动操作_小时", "辅助_自动操作_分钟"})
    EXPECT_FALSE(SaveSetting(name, window, file)) << name;
  EXPECT_FALSE(std::filesystem::exists(file.Path()));

  // Even when the file holds these keys, loading passes over them and the controls keep their
  // starting values.
  WriteFileBytes(file.Path(), "[软件设置]\n辅助_自动操作_小时=12\n辅助_自动操作=真\n");
  WindowState restarted;
  OpenSettingsPage(restarted);
  LoadSettings(restarted, file);
  EXPECT_EQ(restarted.Text("辅助_自动操作_小时"), "0");
  EXPECT_FALSE(restarted.Checked("辅助_自动操作"));
}

TEST_F(WindowSettingsTest, ReadsTheWindowsProgramsGbkFile) {
  const std::string utf8 =
      "[软件设置]\r\n登陆_QQ号码=10001\r\n自身_自动摘取=假\r\n好友_自动经验=真\r\n"
      "时间_好友间隔=60\r\n辅助_送花目标=888\r\n自身_播种设置=217\r\n自身_种水设置=3\r\n";
  WriteFileBytes(file.Path(), Utf8ToGbk(utf8));
  LoadSettings(window, file);
  EXPECT_FALSE(window.Checked("自身_自动摘取"));
  EXPECT_TRUE(window.Checked("好友_自动经验"));
  EXPECT_EQ(window.Text("时间_好友间隔"), "60");
  EXPECT_EQ(window.Text("辅助_送花目标"), "888");
  // 217 is looked up among the plants and found at index 1; the 3 below is used as an index
  // directly.
  EXPECT_EQ(window.Index("自身_播种设置"), 1);
  EXPECT_EQ(window.Index("自身_种水设置"), 3);
  EXPECT_EQ(ReadSetting(file, kLoginNumberKey), "10001");

  // The first write turns the file into UTF-8 and keeps every other key.
  window.SetChecked("自身_自动摘取", true);
  ASSERT_TRUE(SaveSetting("自身_自动摘取", window, file));
  ASSERT_TRUE(file.Flush());
  std::string expected = utf8;
  // The expected bytes are the UTF-8 text with this one value replaced, so the order of keys, the
  // line ends and the login number are compared as well.
  expected.replace(expected.find("自身_自动摘取=假"), std::string("自身_自动摘取=假").size(),
                   "自身_自动摘取=真");
  EXPECT_EQ(ReadFileBytes(file.Path()), expected);
}

TEST_F(WindowSettingsTest, GarbageFileLeavesTheControlsUsable) {
  std::string garbage;
  // 37 is odd, so every run of 256 steps yields each byte value once, zero bytes and line ends
  // included.
  for (int i = 0; i < 2000; ++i) garbage.push_back(static_cast<char>(i * 37 % 256));
  WriteFileBytes(file.Path(), garbage + "\n[软件设置]\n时间_好友间隔=12\n\x80\xFF=\xFE\n");
  LoadSettings(window, file);
  EXPECT_EQ(window.Text("时间_好友间隔"), "12");
  EXPECT_TRUE(window.Checked("自身_自动摘取"));
  // This edit was not changed, so its starting text, 20, is what gets stored.
  ASSERT_TRUE(SaveSetting("时间_个人间隔", window, file));
  ASSERT_TRUE(file.Flush());
  const std::string after = ReadFileBytes(file.Path());
  EXPECT_TRUE(after.starts_with(garbage)) << "damaged bytes survive";
  EXPECT_EQ(Stored("时间_个人间隔"), "20");
  EXPECT_EQ(Stored("时间_好友间隔"), "12");
}

TEST_F(WindowSettingsTest, LoginKeysArePlainKeys) {
  EXPECT_EQ(ReadSetting(file, kLoginPasswordKey), "");
  ASSERT_TRUE(WriteSetting(file, kLoginNumberKey, "10001"));
  // The blanks at both ends belong to the password and must survive, although blanks around a
  // hand-written value are dropped.
  ASSERT_TRUE(WriteSetting(file, kLoginPasswordKey, " pass word "));
  EXPECT_EQ(ReadSetting(file, kLoginNumberKey), "10001");
  EXPECT_EQ(ReadSetting(file, kLoginPasswordKey), " pass word ");
  ASSERT_TRUE(WriteSetting(file, kLoginPasswordKey, ""));
  // The key is present with an empty value, so the default x is not used.
  EXPECT_EQ(ReadSetting(file, kLoginPasswordKey, "x"), "");
  EXPECT_EQ(ReadSetting(file, kLoginNumberKey), "10001");
}

}  // namespace
}  // namespace floravin
