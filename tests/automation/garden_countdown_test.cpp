/*
 * Checks the countdown that takes one second off the growing plots in the own and the friend's
 * garden list. Each test puts hand-made plots into a shared record together with a callback that
 * draws them as rows, then calls CountDownGardens and reads the result back from the window. Time
 * passes only by those calls, one second each. Text and record are both checked, since they must
 * stay in step.
 */
#include "automation/garden_countdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garden/garden_view.h"
#include "support/game_session.h"

namespace floravin {
namespace {

using Texts = std::vector<std::string>;

PlotState Growing(std::int64_t plotNo, std::optional<std::int64_t> seconds) {
  PlotState plot;
  plot.plotNo = plotNo;
  plot.plantType = 216;
  plot.plantName = "牵牛花";
  plot.stage = PlotStage::kSprout;
  plot.status = PlotStatus::kGrowing;
  plot.secondsLeft = seconds;
  return plot;
}

PlotState WithStatus(std::int64_t plotNo, PlotStatus status) {
  PlotState plot = Growing(plotNo, 50);  // a time that is not shown
  plot.status = status;
  return plot;
}

class GardenCountdownTest : public test::GameSessionTest {
 protected:
  void Show(SharedRecord<std::vector<PlotState>>& record, std::string_view list,
            std::vector<PlotState> plots) {
    record.Set(std::move(plots), [this, list](const std::vector<PlotState>& p) { ShowGarden(window_, list, p); });
  }
  Texts Status(std::string_view list) const {
    Texts status;
    for (const TableRow& row : window_.Rows(list)) status.push_back(row.at(9));
    return status;
  }
};

TEST_F(GardenCountdownTest, GrowingTimesAboveZeroLoseOneSecondInBothGardens) {
  // Only plots 1 and 2 are growing with a time above zero, so 3 becomes 2 and 1 turns ripe; 0,
  // -120 and an unset time stay as they are.
  Show(records_.ownGarden, kOwnGardenList,
       {Growing(1, 3), Growing(2, 1), Growing(3, 0), Growing(4, -120), Growing(5, std::nullopt),
        WithStatus(6, PlotStatus::kRipe), WithStatus(7, PlotStatus::kStolenOut),
        WithStatus(8, PlotStatus::kNotSown)});
  Show(records_.friendGarden, kFriendGardenList, {Growing(1, 30000)});
  window_.SetIndex(kOwnGardenList, 4);

  CountDownGardens(session_);
  // A plot counted down to nothing is ripe now, as the next fetch would say.
  EXPECT_EQ(Status(kOwnGardenList), (Texts{"2 秒", "可以摘取", "0 秒", "-120 秒", "时间未知",
                                           "可以摘取", "已被偷完", "尚未种植"}));
  EXPECT_EQ(window_.Rows(kOwnGardenList)[1].at(2), "成熟");
  EXPECT_EQ(Status(kFriendGardenList), Texts{"29999 秒"});
  EXPECT_EQ(window_.Index(kOwnGardenList), 4) << "the selected row stays";

  CountDownGardens(session_);
  CountDownGardens(session_);
  // Plot 1 has now gone from 3 to 0 in three calls and turned ripe, while plot 2 keeps its text.
  EXPECT_EQ(Status(kOwnGardenList), (Texts{"可以摘取", "可以摘取", "0 秒", "-120 秒", "时间未知",
                                           "可以摘取", "已被偷完", "尚未种植"}));
  EXPECT_EQ(Status(kFriendGardenList), Texts{"29997 秒"});
  // The records count down with their views.
  EXPECT_EQ(records_.ownGarden.Get()[0].secondsLeft, 0);
  EXPECT_EQ(records_.friendGarden.Get()[0].secondsLeft, 29997);
  EXPECT_EQ(records_.ownGarden.Get()[5].secondsLeft, 50) << "a ripe plot's time is not counted";
}

TEST_F(GardenCountdownTest, AListWithNothingToCountDownIsNotRewritten) {
  Show(records_.ownGarden, kOwnGardenList, {Growing(1, 0), WithStatus(2, PlotStatus::kRipe)});
  int changes = 0;
  // Subscribing after the rows are shown leaves the drawing by Show out of the count.
  const int id = window_.Subscribe([&changes](const std::string& control) {
    if (control == kOwnGardenList || control == kFriendGardenList) ++changes;
  });
  CountDownGardens(session_);
  window_.Unsubscribe(id);
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace floravin
