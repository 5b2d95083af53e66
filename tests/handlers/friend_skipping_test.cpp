/*
 * Checks the list of skipped friends from menu to settings file. A menu choice goes through the
 * router and changes the stored numbers, and both friend trees, the tracker rows and the settings
 * file must follow. Other tests cover reloading the friend list, opening a skipped friend by hand,
 * choices that must change nothing, and reading stored skips at start-up. The fixture loads two
 * friends, so the trees are already filled when a test begins.
 */
#include "handlers/friend_skipping.h"

#include <gtest/gtest.h>

#include <set>

#include "gamedata/friend_list.h"
#include "garden/tracker_rows.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "support/temp_folder.h"
#include "handlers/friend_selection.h"

namespace floravin {
namespace {

using Texts = std::vector<std::string>;
using testing::ReadFileBytes;

constexpr std::string_view kBasicTree = "基础_好友数据";
constexpr std::string_view kFriendPageTree = "好友_好友列表";

class FriendSkippingTest : public test::GameSessionTest {
 protected:
  FriendSkippingTest() {
    garden_.Player(20002, "阿花");
    garden_.Befriend(kPlayer, 20002);
    // This number is above 4294967295, the largest 32-bit value, so it would be mangled wherever a
    // number was narrowed on its way through trees, records, requests or settings.
    garden_.Player(9876543210, "大号");
    garden_.Befriend(kPlayer, 9876543210);
    records_.profile.Change([](PlayerProfile& p) { p.number = kPlayer; });
    for (const char* box : {"好友_自动摘取", "好友_自动杀虫", "好友_自动阳光", "好友_自动锄草"})
      window_.SetChecked(box, false);
    LoadFriendList(session_);
    RegisterFriendSkipHandlers(router_);
  }

  // Sends a menu choice as the window would: the entry's text in item, the friend's number in
  // value. The router must report it as handled even when the entry changes nothing.
  void Choose(std::string_view tree, std::string entry, std::int64_t value) {
    ControlInput input{std::string(tree), ControlEvent::MenuChosen};
    input.item = std::move(entry);
    input.value = value;
    EXPECT_TRUE(router_.Dispatch(session_, input));
  }

  // The account numbers of the dimmed items of a tree.
  std::set<std::int64_t> Dimmed(std::string_view tree) {
    std::set<std::int64_t> numbers;
    for (const TreeItem& item : window_.TreeItems(tree))
      if (item.dimmed) numbers.insert(item.value);
    return numbers;
  }

  // Groups have parent -1 and a value of their own (1 in the menu test below), so only items with
  // a parent are compared. Returns -1 when the friend is not in the tree.
  int IndexOf(std::string_view tree, std::int64_t number) {
    const std::vector<TreeItem> items = window_.TreeItems(tree);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i].parent >= 0 && items[i].value == number) return static_cast<int>(i);
    return -1;
  }

  TrackerRow RowOf(std::int64_t number) {
    TrackerRow row;
    row.friendNumber = number;
    row.secondsLeft = 500;
    return row;
  }

  test::GardenWorld garden_{server_};
  InputRouter router_;
};

// The menu follows from the item alone: a group gets no entries, a friend gets the one entry that
// reverses its dimmed state.
TEST(FriendTreeMenu, OffersTheEntryThatChangesTheFriend) {
  const struct {
    TreeItem item;
    Texts entries;
  } cases[] = {
      {{"我的好友 (2 人)", 1, -1, true, false}, {}},
      {{"阿花(20002) 金钱:1000 蓝钻:0", 20002, 0, false, false}, {"跳过此好友"}},
      {{"大号(9876543210) 金钱:1000 蓝钻:0", 9876543210, 0, false, true}, {"不再跳过"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FriendTreeMenu(c.item), c.entries) << c.item.text;
}

// Skipping from one tree dims the friend in both, keeps the selection, stores the key, and
// drops the friend's tracker rows; taking it back undoes all but the rows.
TEST_F(FriendSkippingTest, SkippingDimsBothTreesStoresTheKeyAndDropsTheTrackerRows) {
  ASSERT_GE(IndexOf(kFriendPageTree, 9876543210), 0);
  // The selection is on the friend who is not skipped, so redrawing the tree to dim the other one
  // must not lose it.
  window_.SetIndex(kBasicTree, IndexOf(kBasicTree, 20002));
  // Rows of the skipped friend lie on both sides of the other's, so both must go and the middle
  // one must stay.
  AppendTrackerRow(session_, RowOf(9876543210));
  AppendTrackerRow(session_, RowOf(20002));
  AppendTrackerRow(session_, RowOf(9876543210));

  Choose(kFriendPageTree, "跳过此好友", 9876543210);

  EXPECT_EQ(records_.skippedFriends.Get().numbers, std::set<std::int64_t>{9876543210});
  EXPECT_EQ(Dimmed(kBasicTree), std::set<std::int64_t>{9876543210});
  EXPECT_EQ(Dimmed(kFriendPageTree), std::set<std::int64_t>{9876543210});
  EXPECT_EQ(window_.Index(kBasicTree), IndexOf(kBasicTree, 20002)) << "selection kept";
  ASSERT_EQ(TrackerRowsNow(session_).size(), 1u);
  EXPECT_EQ(TrackerRowsNow(session_)[0].friendNumber, 20002);
  EXPECT_EQ(window_.RowCount("好友_成熟计算"), 1);
  // Settings reach the file on a flush, so each read of the file comes after one.
  ASSERT_TRUE(settings_.Flush());
  EXPECT_EQ(ReadFileBytes(settings_.Path()), "[跳过好友]\n9876543210=真\n");

  // Taken back from the other tree than the one used for skipping, to show that either tree serves
  // for both.
  Choose(kBasicTree, "不再跳过", 9876543210);

  EXPECT_TRUE(records_.skippedFriends.Get().numbers.empty());
  EXPECT_TRUE(Dimmed(kBasicTree).empty());
  EXPECT_TRUE(Dimmed(kFriendPageTree).empty());
  ASSERT_TRUE(settings_.Flush());
  // Taking back the last skip removes its key but leaves the section line in the file.
  EXPECT_EQ(ReadFileBytes(settings_.Path()), "[跳过好友]\n");
}

// A reload of the list, and one whose answer is lost (the last list shown again), dims the
// skipped friend again.
TEST_F(FriendSkippingTest, AReloadedListShowsTheSkippedFriendsDimmed) {
  Choose(kBasicTree, "跳过此好友", 20002);
  LoadFriendList(session_);
  EXPECT_EQ(Dimmed(kBasicTree), std::set<std::int64_t>{20002});
  EXPECT_EQ(Dimmed(kFriendPageTree), std::set<std::int64_t>{20002});

  // The next answer to the friend list request is unreadable, so the load fails and the earlier
  // list stays on show; its dimming must survive too.
  server_.knobs().Garbage("/cgi-bin/getFriendsInfo0908", 1);
  LoadFriendList(session_);
  EXPECT_EQ(LogMessages().back(), "读取好友列表失败: 服务器的应答无法读取!");
  EXPECT_EQ(Dimmed(kFriendPageTree), std::set<std::int64_t>{20002});
}

// The user asked for it: a skipped friend chosen in a tree still has its garden opened.
TEST_F(FriendSkippingTest, ASkippedFriendChosenByHandIsStillOpened) {
  Choose(kFriendPageTree, "跳过此好友", 9876543210);
  // Only requests sent after the choice count, so the one found below comes from the opening.
  server_.requests().Clear();
  // Skipping keeps the friend in the tree, so it can still be found and selected.
  window_.SetIndex(kFriendPageTree, IndexOf(kFriendPageTree, 9876543210));
  OpenSelectedFriend(session_, kFriendPageTree);
  ASSERT_TRUE(server_.requests().LastTo("/cgi-bin/rosary0908_get_plant_info_friend"));
  EXPECT_EQ(server_.requests().LastTo("/cgi-bin/rosary0908_get_plant_info_friend")->body,
            "gprand=0.1897265613079071&selforfriend=1&benew0908=1&frienduin=9876543210");
  EXPECT_EQ(window_.RowCount("好友_好友农场"), 12);
}

TEST_F(FriendSkippingTest, EntriesAndNumbersThatAreNoSkipChangeNothing) {
  // Zero and a negative number come with the right entry text, the other two a valid number with a
  // wrong or empty text, so each case fails on one point only.
  const struct {
    const char* entry;
    std::int64_t value;
  } cases[] = {{"跳过此好友", 0}, {"跳过此好友", -20002}, {"跳过", 20002}, {"", 20002}};
  for (const auto& c : cases) {
    Choose(kFriendPageTree, c.entry, c.value);
    EXPECT_TRUE(records_.skippedFriends.Get().numbers.empty()) << c.entry << c.value;
    EXPECT_TRUE(Dimmed(kFriendPageTree).empty()) << c.entry << c.value;
  }
  ASSERT_TRUE(settings_.Flush());
  // Nothing was changed, so even a flush must not create the file.
  EXPECT_FALSE(std::filesystem::exists(settings_.Path()));
}

// At start-up the stored skips are read (a 10-digit one among them), the friends dimmed once
// the list comes, and the entries that are no skip told in one line.
TEST_F(FriendSkippingTest, StoredSkipsAreLoadedAndBadEntriesToldOnce) {
  // One valid skip stands among a key that is no number and a value other than 真. The \r\n line
  // ends differ from the \n the program writes itself, so any rewriting would show in the last
  // check.
  testing::WriteFileBytes(settings_.Path(),
                          "[跳过好友]\r\n9876543210=真\r\n号码=真\r\n20002=假\r\n");
  LoadSkippedFriends(session_);
  EXPECT_EQ(records_.skippedFriends.Get().numbers, std::set<std::int64_t>{9876543210});
  // The friend list was loaded in the constructor, before these skips were read, so reading them
  // must dim the trees by itself.
  EXPECT_EQ(Dimmed(kFriendPageTree), std::set<std::int64_t>{9876543210});
  EXPECT_EQ(LogMessages(),
            Texts{"配置信息: [跳过好友] 号码无效或取值不是 真, 已忽略: 号码=真, 20002=假"});
  ASSERT_TRUE(settings_.Flush());
  EXPECT_EQ(ReadFileBytes(settings_.Path()),
            "[跳过好友]\r\n9876543210=真\r\n号码=真\r\n20002=假\r\n")
      << "reading writes nothing";
}

}  // namespace
}  // namespace floravin
