/*
 * Checks that window positions and table column widths survive a trip through the settings file,
 * and that malformed values read as absent. Each case works on a SettingsFile in a temporary
 * folder of its own. Values go in through the layout writers or as raw text, and come back out
 * through the layout readers.
 */
#include "settings/window_layout_settings.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// What is stored lands in a section of its own, the options untouched, and reads back.
TEST(WindowLayoutSettings, StoredGeometryAndWidthsMakeThisFileAndReadBack) {
  TempFolder temp;
  {
    SettingsFile file(temp.Path());
    WriteFileBytes(file.Path(), "[软件设置]\r\n时间_好友间隔=300\r\n");
    WriteWindowGeometry(file, "主窗口", {-8, 30, 1600, 1000, true});
    WriteColumnWidths(file, "商店_植物商店", {40, 80, 36});
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFileBytes(file.Path()),
              "[软件设置]\r\n"
              "时间_好友间隔=300\r\n"
              "[窗口布局]\r\n"
              "主窗口=-8,30,1600,1000\r\n"
              "主窗口_最大化=真\r\n"
              "商店_植物商店=40,80,36\r\n");
  }
  // The first SettingsFile is gone by now, so these values can only come from the disk.
  SettingsFile again(temp.Path());
  EXPECT_EQ(ReadWindowGeometry(again, "主窗口"), (SavedWindowGeometry{-8, 30, 1600, 1000, true}));
  EXPECT_EQ(ReadColumnWidths(again, "商店_植物商店"), (std::vector<int>{40, 80, 36}));
  EXPECT_EQ(ReadWindowGeometry(again, "登陆窗口"), std::nullopt);
  EXPECT_TRUE(ReadColumnWidths(again, "仓库_我的仓库").empty());
}

// A hand-edited file may hold anything: what is no geometry or no row of widths is absent.
TEST(WindowLayoutSettings, ValuesThatAreNoGeometryOrWidthsAreAbsent) {
  // In turn: empty, too few and too many numbers, letters, zero width, negative height, a trailing
  // letter, a width out of range, an empty field.
  for (const char* value : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "0,0,0,700", "0,0,694,-1",
                            "0,0,694,475x", "0,0,999999,475", "0,,694,475"}) {
    SCOPED_TRACE(value);
    TempFolder temp;
    SettingsFile file(temp.Path());
    ASSERT_TRUE(file.Write(kWindowLayoutSection, "主窗口", value));
    ASSERT_TRUE(file.Write(kWindowLayoutSection, "好友_好友农场", value));
    EXPECT_EQ(ReadWindowGeometry(file, "主窗口"), std::nullopt);
    // These two have the wrong count for a geometry but are good rows of widths, which have no
    // fixed length.
    if (std::string_view(value) != "1,2,3" && std::string_view(value) != "1,2,3,4,5") {
      EXPECT_TRUE(ReadColumnWidths(file, "好友_好友农场").empty());
    }
  }
  TempFolder temp;
  SettingsFile file(temp.Path());
  ASSERT_TRUE(file.Write(kWindowLayoutSection, "主窗口", "0,0,694,475"));
  // Anything but 真 means not maximized; the four numbers still count.
  ASSERT_TRUE(file.Write(kWindowLayoutSection, "主窗口_最大化", "yes"));
  EXPECT_EQ(ReadWindowGeometry(file, "主窗口"), (SavedWindowGeometry{0, 0, 694, 475, false}));
}

}  // namespace
}  // namespace floravin
