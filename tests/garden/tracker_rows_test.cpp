/*
 * Checks the tracker's row store and the window list that mirrors it. Rows are appended, changed
 * through a callback and removed by id, and after such steps the list must equal the store row for
 * row. One test follows serials and ids through sorting, clearing and late removals; the other
 * appends from a second thread while the first counts down and removes.
 */
#include "garden/tracker_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "garden/garden_test_helpers.h"
#include "garden/garden_view.h"
#include "support/game_session.h"

namespace floravin {
namespace {

using test::FriendTrackerRow;

class TrackerRowsTest : public test::GameSessionTest {
 protected:
  // The list shows exactly the rows the store holds.
  void ExpectViewMatches() {
    std::vector<TableRow> rows;
    for (const TrackerRow& row : TrackerRowsNow(session_)) rows.push_back(TrackerTableRow(row));
    EXPECT_EQ(window_.Rows(kTrackerList), rows);
  }
};

TEST_F(TrackerRowsTest, RowsAreNumberedOnFromTheLastAndKnownByIds) {
  const auto first = AppendTrackerRow(session_, FriendTrackerRow(2, 30180));
  const auto second = AppendTrackerRow(session_, FriendTrackerRow(5, 60));
  EXPECT_EQ(window_.Rows(kTrackerList),
            (std::vector<TableRow>{{"1", "阿花", "20002", "牵牛花", "2", "2024-05-0106:20:00",
                                    "2024-05-01 16:20:00", "30180"},
                                   {"2", "阿花", "20002", "牵牛花", "5", "2024-05-0106:20:00",
                                    "2024-05-01 16:20:00", "60"}}));
  // Sorted by remaining time, the rows keep their serials; a new row follows the last one.
  ChangeTrackerRows(session_, [](std::vector<TrackerRow>& rows) {
    std::sort(rows.begin(), rows.end(), [](const TrackerRow& a, const TrackerRow& b) {
      return a.secondsLeft < b.secondsLeft;
    });
  });
  AppendTrackerRow(session_, FriendTrackerRow(7, 100));
  EXPECT_EQ(TrackerRowsNow(session_).back().serial, 2);

  RemoveTrackerRows(session_, {first});
  ClearTrackerRows(session_);
  // In an emptied list serials start again at 1, but the id is new, so the late removal of the
  // first two ids must not hit this row.
  const auto third = AppendTrackerRow(session_, FriendTrackerRow(9, 100));
  RemoveTrackerRows(session_, {first, second});  // ids no row has any more
  ASSERT_EQ(TrackerRowsNow(session_).size(), 1u);
  EXPECT_EQ(TrackerRowsNow(session_).front().id, third);
  EXPECT_EQ(TrackerRowsNow(session_).front().serial, 1);
  ExpectViewMatches();
}

TEST_F(TrackerRowsTest, ASweepAppendingWhileTheTrackerCountsDownAndRemovesLosesNoRow) {
  constexpr int kRows = 400;
  std::atomic<bool> appending{true};
  std::thread sweep([&] {
    for (int i = 0; i < kRows; ++i) AppendTrackerRow(session_, FriendTrackerRow(i, 1000));
    appending = false;
  });
  // The tracker: each tick counts every row down and removes the rows of even plots.
  const auto tick = [this] {
    // Ids are collected inside the change and removed in a separate call. A row appended between
    // the two calls moves no id, whereas positions or serials could point at the wrong row.
    std::vector<std::uint64_t> done;
    ChangeTrackerRows(session_, [&](std::vector<TrackerRow>& rows) {
      for (TrackerRow& row : rows) {
        --row.secondsLeft;
        if (row.plotNo % 2 == 0) done.push_back(row.id);
      }
    });
    RemoveTrackerRows(session_, done);
  };
  while (appending) tick();
  sweep.join();
  // The flag can fall after rows were added behind the last tick. This one runs after the join, so
  // it sees them all.
  tick();  // the rows added after the last tick

  const std::vector<TrackerRow> rows = TrackerRowsNow(session_);
  // Plots 0 to 399 were appended and the even ones removed, which leaves 200 rows in their old
  // order: index 0 holds plot 1, index 199 plot 399.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows / 2));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].plotNo, static_cast<std::int64_t>(2 * i + 1));
    // Each row started at 1000, so a value still at 1000 would mean a countdown lost to a
    // concurrent append.
    EXPECT_LT(rows[i].secondsLeft, 1000) << "every row was counted down";
  }
  ExpectViewMatches();
}

}  // namespace
}  // namespace floravin
