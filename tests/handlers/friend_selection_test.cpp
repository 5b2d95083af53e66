/*
 * Checks what happens when a friend is chosen in either friend tree: the garden is fetched and
 * listed behind the busy panel, and the basic page also turns to the friend page. The fixture sets
 * up one friend with one ripe plot, loads the friend list and then records window changes as short
 * words, so tests can compare their order. Most tests call the opening directly; the last goes
 * through the router and the task lanes.
 */
#include "handlers/friend_selection.h"

#include <gtest/gtest.h>

#include <mutex>

#include "window/busy_hold.h"
#include "window/main_window_controls.h"
#include "gamedata/friend_list.h"
#include "garden/garden_view.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "window/window_state.h"

namespace floravin {
namespace {

constexpr std::string_view kBasicTree = "基础_好友数据";
constexpr std::string_view kFriendPageTree = "好友_好友列表";

class FriendSelectionTest : public test::GameSessionTest {
 protected:
  FriendSelectionTest() {
    garden_.Player(20002, "阿花");
    garden_.Befriend(kPlayer, 20002);
    garden_.Ripe(20002, 1, 216);
    // The own number must be known, since the own entry in a tree is to be told from a friend's.
    records_.profile.Change([](PlayerProfile& p) { p.number = kPlayer; });
    // With the friend boxes clear, opening a garden takes and tends nothing unless a test ticks a
    // box itself.
    for (const char* box : {"好友_自动摘取", "好友_自动杀虫", "好友_自动阳光", "好友_自动锄草"})
      window_.SetChecked(box, false);
    LoadFriendList(session_);  // 0 我的好友 (1 人), 1 阿花
    // Drops the requests of loading the list, so that counts and last requests belong to the
    // opening. Subscribing after the load keeps its window changes out of heard_ for the same
    // reason.
    server_.requests().Clear();
    events_ = window_.Subscribe([this](const std::string& control) {
      std::string event;
      if (control == WindowState::kWindow) {
        // The listener is told only which control changed, so it reads the new state itself at
        // that moment.
        event = window_.Enabled(WindowState::kWindow) ? "enabled" : "disabled";
      } else if (control == kBusyPanel) {
        event = window_.Visible(kBusyPanel) ? "busy shown" : "busy hidden";
      } else if (control == kFriendGardenList) {
        event = "garden listed";
      } else if (control == kMainTabs) {
        event = "page " + std::to_string(window_.Index(kMainTabs));
      } else {
        return;
      }
      // The router test opens the garden through the lanes, so the listener may run on another
      // thread than the test.
      std::lock_guard lock(mutex_);
      heard_.push_back(event);
    });
  }
  // The listener captures this and writes to heard_, so it must be gone before the members are
  // destroyed.
  ~FriendSelectionTest() override { window_.Unsubscribe(events_); }

  std::vector<std::string> Heard() {
    std::lock_guard lock(mutex_);
    return heard_;
  }

  test::GardenWorld garden_{server_};
  int events_ = 0;
  std::mutex mutex_;
  std::vector<std::string> heard_;
};

TEST_F(FriendSelectionTest, AFriendOnTheFriendPageOpensTheFriendsGardenBehindTheBusyPanel) {
  window_.SetChecked("好友_自动摘取", true);
  window_.SetIndex(kFriendPageTree, 1);
  OpenSelectedFriend(session_, kFriendPageTree);
  // The order matters: the panel shows before the window is disabled and hides only after it is
  // enabled again, with the garden listed in between.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"busy shown", "disabled", "garden listed",
                                               "enabled", "busy hidden"}));
  EXPECT_EQ(window_.RowCount(kFriendGardenList), 12);
  EXPECT_EQ(LogMessages(),
            std::vector<std::string>{"偷取好友 阿花 (20002) 第 1 块地的 牵牛花 数量: 2"});
  EXPECT_EQ(server_.requests().LastTo("/cgi-bin/rosary0908_get_plant_info_friend")->body,
            "gprand=0.1897265613079071&selforfriend=1&benew0908=1&frienduin=20002");
}

TEST_F(FriendSelectionTest, AFriendOnTheBasicPageAlsoTurnsToTheFriendPage) {
  window_.SetIndex(kBasicTree, 1);
  OpenSelectedFriend(session_, kBasicTree);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"busy shown", "disabled", "garden listed",
                                               "page 1", "enabled", "busy hidden"}));
}

// While a sweep shows the busy strip, a friend chosen by hand opens as usual and the strip
// stays for the sweep.
TEST_F(FriendSelectionTest, AFriendChosenDuringASweepOpensAndLeavesTheSweepsStrip) {
  // The hold lives until the test ends. One "busy shown" is therefore expected for sweep and
  // opening together, and no "busy hidden" after the window is enabled again.
  const BusyHold sweep(window_, BusyHold::kPagesUsable);  // as the sweep holds it
  window_.SetIndex(kBasicTree, 1);
  OpenSelectedFriend(session_, kBasicTree);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"busy shown", "disabled", "garden listed", "page 1",
                                               "enabled"}));
  EXPECT_TRUE(window_.Visible(kBusyPanel));
  EXPECT_EQ(window_.Text(kFriendGardenOwnerLabel), "阿花 (20002) 的花园");
}

TEST_F(FriendSelectionTest, GroupsNothingSelectedAndTheOwnEntryDoNothing) {
  // The tree holds the group at 0 and one friend at 1, so these stand for a group, no selection
  // and an index past the end.
  for (const int index : {0, -1, 7}) {
    window_.SetIndex(kBasicTree, index);
    OpenSelectedFriend(session_, kBasicTree);
  }
  FriendList withOwn = records_.friends.Get();
  // The own account becomes the second friend, at index 2 after the group and 阿花.
  withOwn.friends.push_back({kPlayer, "花匠", 1000, 0, 0});
  records_.friends.Set(withOwn);
  window_.SetIndex(kFriendPageTree, 2);
  OpenSelectedFriend(session_, kFriendPageTree);
  EXPECT_EQ(server_.requests().Count(), 0u);
  EXPECT_TRUE(Heard().empty());
}

TEST_F(FriendSelectionTest, ASelectionReachesTheHandlerThroughTheRouter) {
  InputRouter router;
  RegisterFriendSelectionHandlers(router);
  window_.SetIndex(kBasicTree, 1);
  router.Dispatch(session_, {std::string(kBasicTree), ControlEvent::ItemChosen});
  // The garden is read only when the lanes are idle, as the dispatch may return before the opening
  // is done.
  lanes_.WaitIdle();
  EXPECT_EQ(window_.RowCount(kFriendGardenList), 12);
  EXPECT_EQ(window_.Index(kMainTabs), 1);
}

}  // namespace
}  // namespace floravin
