// The crop strategy page's handlers: the table follows the page, the sort choice and the
// visit interval; 导出CSV writes the table beside the settings file.
#include "handlers/crop_strategy_handlers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "window/main_window_controls.h"
#include "gamedata/crop_strategy_view.h"
#include "gamedata/plant_shop_list.h"
#include "settings/settings_file.h"
#include "support/recording_program.h"
#include "support/scripted_dialogs.h"
#include "support/temp_folder.h"
#include "handlers/run_host.h"
#include "window/window_state.h"

namespace floravin {
namespace {

// Runs the page's handlers through a whole RunHost with no real window or server: tests set a
// control's state, dispatch the event, then read the table, the file or the log.
class CropStrategyHandlersTest : public ::testing::Test {
 protected:
  CropStrategyHandlersTest() {
    // The shop list and the profile are filled before any event, as the rows and the best-choice
    // marks are worked out from them.
    FillShopList(host_.records(), host_.window());
    PlayerProfile profile;
    profile.experienceLevel = 1;
    profile.gold = 100;
    host_.records().profile.Set(profile);
  }

  // The host is built from the members above it, so it stays last: it is constructed after them
  // and destroyed before them.
  testing::TempFolder folder_;
  SettingsFile settings_{folder_.Path()};
  ScriptedDialogs dialogs_;
  testing::RecordingProgram program_;
  TaskLanes lanes_;
  RunHost host_{SystemClock::Instance(), dialogs_, program_, lanes_, settings_,
                    ServiceAddresses::AllAt("http://127.0.0.1:1")};
};

TEST_F(CropStrategyHandlersTest, TheTableFollowsThePageTheSortAndTheInterval) {
  WindowState& window = host_.window();
  EXPECT_EQ(window.RowCount(kCropTable), 0);
  // The event names only the control and the kind of change, so the new index must be in the
  // window before the dispatch. The sort choice and the interval below follow the same order.
  window.SetIndex(kMainTabs, kCropStrategyPage);
  host_.Dispatch({std::string(kMainTabs), ControlEvent::ItemChosen});
  ASSERT_EQ(window.RowCount(kCropTable), 21);
  EXPECT_EQ(window.Cell(kCropTable, 0, 1), "蝴蝶兰") << "most gold an hour first";
  // Level 1 and 100 gold: 蒲公英 is the best for gold, 牵牛花 for experience.
  for (int row = 0; row < 21; ++row) {
    const std::string mark = window.Cell(kCropTable, row, 11);
    // Rows are found by the plant number in column 0, so this check does not depend on the sort
    // order.
    if (window.Cell(kCropTable, row, 0) == "217") {
      EXPECT_EQ(mark, "★金币");
    }
    if (window.Cell(kCropTable, row, 0) == "216") {
      EXPECT_EQ(mark, "★经验");
    }
  }

  window.SetIndex(kCropSortChoice, 9);  // 经验/时
  host_.Dispatch({std::string(kCropSortChoice), ControlEvent::ItemChosen});
  EXPECT_EQ(window.Cell(kCropTable, 0, 1), "牵牛花");
  EXPECT_EQ(window.Cell(kCropTable, 0, 9), "2.5");

  // Column 5 is the cycle in minutes. With a visit every 7 minutes it reads 602, which is 86 x 7,
  // a whole number of visits.
  window.SetText(kOwnVisitIntervalEdit, "7");
  host_.Dispatch({std::string(kOwnVisitIntervalEdit), ControlEvent::TextChanged});
  EXPECT_EQ(window.Cell(kCropTable, 0, 5), "602");
}

TEST_F(CropStrategyHandlersTest, ExportWritesTheTableBesideTheSettings) {
  // The page was never opened in this test, so the export cannot rely on a table already shown.
  host_.Dispatch({std::string(kCropExportButton), ControlEvent::Clicked});
  // The export may still be running on a lane when Dispatch returns; file and log are read only
  // once the lanes are idle.
  lanes_.WaitIdle();
  const auto path = folder_.Path() / "种植策略.csv";
  // Binary mode keeps the byte order mark and the \r\n line ends as written, and both are compared
  // below.
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(bytes.str().starts_with("\xEF\xBB\xBF编号,植物名称,等级,买价,成熟分钟,周期分钟"));
  // The hourly figures follow from the 900-minute cycle, which is 15 hours: 162 / 15 = 10.80 and
  // 28 / 15 = 1.87.
  EXPECT_NE(bytes.str().find("\r\n217,蒲公英,1,58,900,900,162,28,10.80,1.87,可种,金币最佳\r\n"),
            std::string::npos);
  EXPECT_NE(host_.log().Text().find("]-种植策略已导出: " + path.string() + "\r\n"),
            std::string::npos)
      << host_.log().Text();
}

}  // namespace
}  // namespace floravin
