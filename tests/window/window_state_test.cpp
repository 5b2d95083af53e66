/*
 * Exercises WindowState, a store of control states keyed by name that tells subscribers which
 * control changed, and BusyHold, which shows the busy strip and can lock the window for as long as
 * it lives. The WindowState tests write through setters, then check both the values read back and
 * the notifications heard. The BusyHold tests begin and end holds in different orders and from
 * several threads, since all holds on one state share the strip and the lock. In those tests the
 * strip is hidden first, so that showing it is a visible change.
 */
#include "window/window_state.h"

#include "window/busy_hold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace floravin {
namespace {

TEST(WindowState, UnknownControlsReadAsDefaults) {
  WindowState state;
  EXPECT_EQ(state.Text("基础_个人号码"), "");
  EXPECT_EQ(state.RowCount("仓库_我的仓库"), 0);
  EXPECT_EQ(state.Cell("仓库_我的仓库", -1, 0), "");
  EXPECT_TRUE(state.Enabled(WindowState::kWindow));
}

TEST(WindowState, TablesReadCellsByIndexAndIgnoreWritesOutside) {
  WindowState state;
  state.AppendRow("t", {"21", "红玫瑰", "12"});
  state.AppendRow("t", {"22"});
  // Row 1 has a single cell, so writing column 2 widens it and the skipped column 1 reads as
  // empty. Row 5 does not exist, and the write below must not create it.
  state.SetCell("t", 1, 2, "3");
  state.SetCell("t", 5, 0, "x");
  EXPECT_EQ(state.Cell("t", 0, 1), "红玫瑰");
  EXPECT_EQ(state.Cell("t", 1, 2), "3");
  EXPECT_EQ(state.Cell("t", 1, 1), "");
  EXPECT_EQ(state.Cell("t", 0, 9), "");
  // Deleting row 0 moves the selected row from index 1 to 0, so the index has to drop with it.
  state.SetIndex("t", 1);
  state.DeleteRow("t", 0);
  EXPECT_EQ(state.Index("t"), 0) << "selection follows its row";
  state.ClearRows("t");
  EXPECT_EQ(state.Index("t"), -1);
}

TEST(WindowState, ListenersHearOnlyRealChanges) {
  WindowState state;
  std::vector<std::string> heard;
  state.Subscribe([&](const std::string& name) { heard.push_back(name); });
  state.SetText("a", "1");
  state.SetText("a", "1");
  // An unwritten control already reads as unchecked, so writing false is no change and must stay
  // silent.
  state.SetChecked("b", false);
  state.SetChecked("b", true);
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
}

TEST(WindowState, KnowsWhichControlsWereWrittenAndReplacesWholeStates) {
  WindowState state;
  std::vector<std::string> heard;
  state.Subscribe([&](const std::string& name) { heard.push_back(name); });
  EXPECT_FALSE(state.Has("显示_数据获取"));
  ControlState panel;
  panel.visible = false;
  panel.text = "x";
  // Visibility and text both change here, yet listeners hear the name once, as the check at the
  // end of the test shows.
  state.Set("显示_数据获取", panel);
  EXPECT_TRUE(state.Has("显示_数据获取"));
  EXPECT_FALSE(state.Visible("显示_数据获取"));
  EXPECT_EQ(state.Text("显示_数据获取"), "x");
  EXPECT_FALSE(state.Has("基础_个人号码")) << "reading does not create a control";
  state.Text("基础_个人号码");
  EXPECT_FALSE(state.Has("基础_个人号码"));
  EXPECT_EQ(heard, (std::vector<std::string>{"显示_数据获取"}));
}

TEST(WindowState, EveryFocusRequestIsHeardEvenForTheSameControl) {
  WindowState state;
  int heard = 0;
  state.Subscribe([&](const std::string& name) { heard += name == WindowState::kFocus; });
  state.RequestFocus("登陆_验证码");
  state.RequestFocus("登陆_验证码");
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(state.Text(WindowState::kFocus), "登陆_验证码");
}

TEST(WindowState, StatusCountersAddAtomically) {
  WindowState state;
  state.SetPart("显示_状态信息", 1, "0");
  {
    // Leaving this block joins the jthreads, so the total is read after all additions: 4 threads
    // times 1000 rounds times 2 is 8000. A lost update would leave it lower.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 1000; ++i) state.AddToPart("显示_状态信息", 1, 2);
      });
  }
  EXPECT_EQ(state.Part("显示_状态信息", 1), "8000");
}

TEST(WindowState, StatusCountersStopAtTheEndsOfTheirRange) {
  // Gains come from server answers; a broken one may carry any number.
  WindowState state;
  const std::int64_t top = std::numeric_limits<std::int64_t>::max();
  const std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
  state.SetPart("显示_状态信息", 1, "0");
  // Reaching the maximum exactly is allowed; the further 5 must leave it there instead of
  // overflowing.
  EXPECT_EQ(state.AddToPart("显示_状态信息", 1, top), top);
  EXPECT_EQ(state.AddToPart("显示_状态信息", 1, 5), top);
  EXPECT_EQ(state.Part("显示_状态信息", 1), std::to_string(top));
  state.SetPart("显示_状态信息", 3, "-5");
  // -5 plus the minimum would fall below the range, so the sum stops at the minimum.
  EXPECT_EQ(state.AddToPart("显示_状态信息", 3, bottom), bottom);
  EXPECT_EQ(state.Part("显示_状态信息", 3), std::to_string(bottom));
}

}  // namespace
}  // namespace floravin

namespace floravin {
namespace {

// The last argument of SetRows asks to keep the selection, which works only while the selected
// index still exists. Index 1 survives a change to two rows but not to one, and passing false
// drops even a valid index.
TEST(WindowState, ListsAndTreesAreReplacedInOneStep) {
  WindowState state;
  int heard = 0;
  state.Subscribe([&](const std::string&) { ++heard; });
  state.SetRows("t", {{"1"}, {"2"}, {"3"}}, false);
  state.SetIndex("t", 1);
  state.SetRows("t", {{"4"}, {"5"}}, true);
  EXPECT_EQ(state.Index("t"), 1) << "the selected row is still there";
  state.SetRows("t", {{"6"}}, true);
  EXPECT_EQ(state.Index("t"), -1) << "the selected row is gone";
  state.SetIndex("t", 0);
  state.SetRows("t", {{"7"}}, false);
  EXPECT_EQ(state.Index("t"), -1);
  // Three calls to SetRows before the last one, two to SetIndex and the last SetRows make six.
  // Losing the selection inside SetRows therefore sends no notification of its own.
  EXPECT_EQ(heard, 6);

  // 4123456789 does not fit in a signed 32-bit integer, so the item's number must be kept wider.
  state.SetTreeItems("tree", {{"组", 1, -1, true}, {"友(4123456789)", 4123456789, 0, false}});
  state.SetIndex("tree", 1);
  state.SetTreeItemExpanded("tree", 0, false);
  // There is no item 5; the call must leave the tree as it is.
  state.SetTreeItemExpanded("tree", 5, true);
  EXPECT_EQ(state.TreeItems("tree"),
            (std::vector<TreeItem>{{"组", 1, -1, false}, {"友(4123456789)", 4123456789, 0, false}}));
  state.SetTreeItems("tree", {});
  EXPECT_EQ(state.Index("tree"), -1);
}

// The busy strip and the window lock are held by work on several lanes: whichever order the
// holds begin and end in, the strip shows from the first hold to the end of the last.
TEST(BusyHold, OverlappingHoldsLetGoOnlyWithTheLast) {
  struct Case {
    const char* name;
    bool firstEndsFirst;  // else the second (nested) hold ends first
  };
  for (const Case& c : {Case{"overlapping", true}, Case{"nested", false}}) {
    SCOPED_TRACE(c.name);
    WindowState state;
    state.SetVisible(kBusyPanel, false);
    std::optional<BusyHold> sweep(std::in_place, state, BusyHold::kPagesUsable);
    std::optional<BusyHold> chosen(std::in_place, state, BusyHold::kWindowLocked);
    EXPECT_TRUE(state.Visible(kBusyPanel));
    EXPECT_FALSE(state.Enabled(WindowState::kWindow));
    if (c.firstEndsFirst) sweep.reset(); else chosen.reset();
    EXPECT_TRUE(state.Visible(kBusyPanel));
    // The lock belongs to the second hold alone: it remains when the first ends, and goes when the
    // second ends although the strip still shows.
    EXPECT_EQ(state.Enabled(WindowState::kWindow), !c.firstEndsFirst);
    // One of these two is already empty, and resetting an empty optional does nothing, so both
    // orders share this ending.
    sweep.reset();
    chosen.reset();
    EXPECT_FALSE(state.Visible(kBusyPanel));
    EXPECT_TRUE(state.Enabled(WindowState::kWindow));
  }
}

TEST(BusyHold, AnEndWithoutAHoldChangesNothing) {
  WindowState state;
  state.SetVisible(kBusyPanel, false);
  // If this unmatched end were remembered, it could cancel out the next hold and leave the strip
  // hidden while work runs.
  state.EndHoldShown(kBusyPanel);
  {
    const BusyHold hold(state, BusyHold::kPagesUsable);
    EXPECT_TRUE(state.Visible(kBusyPanel));
  }
  EXPECT_FALSE(state.Visible(kBusyPanel));
}

// A sweep holds the strip for the whole run while short pieces of work on other threads take
// and let go of it over and over: the strip is never hidden before the sweep ends. (Each
// holder once looked whether the strip was shown and hid it at its end if not, so one that
// began just before the sweep hid the sweep's strip.)
TEST(BusyHold, ShortHoldsRacingALongOneNeverHideTheStrip) {
  WindowState state;
  state.SetVisible(kBusyPanel, false);
  std::atomic<bool> sweepHolding{false};
  std::atomic<int> hiddenDuringSweep{0};
  // The listener reads the state back, so Visible must be callable from inside a notification.
  // Workers change the state too, hence the atomic flag and counter.
  state.Subscribe([&](const std::string& control) {
    if (control == kBusyPanel.Name() && sweepHolding && !state.Visible(kBusyPanel)) {
      ++hiddenDuringSweep;
    }
  });
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < 2000; ++i) {
        // Alternating kinds makes the window lock come and go as well, so its final release is
        // also tested under contention.
        const BusyHold hold(state, (i % 2) ? BusyHold::kWindowLocked : BusyHold::kPagesUsable);
      }
    });
  }
  go = true;
  for (int round = 0; round < 200; ++round) {
    const BusyHold sweep(state, BusyHold::kPagesUsable);
    sweepHolding = true;
    std::this_thread::yield();
    EXPECT_TRUE(state.Visible(kBusyPanel));
    sweepHolding = false;
  }
  // The final checks need every worker's holds to have ended, so the threads are joined first.
  for (auto& w : workers) w.join();
  EXPECT_EQ(hiddenDuringSweep, 0);
  EXPECT_FALSE(state.Visible(kBusyPanel));
  EXPECT_TRUE(state.Enabled(WindowState::kWindow));
}

}  // namespace
}  // namespace floravin
