/*
 * Checks how the server's friend answer is turned into groups and friends, how those become the
 * items of a tree, and how a tree index leads back to a friend. The first tests feed hand-written
 * answers to ReadFriendList, which gives nothing when there is no readable group list. The fixture
 * tests then run LoadFriendList against a test server and look at both trees, the stored records,
 * the progress and the log. Friends are read by the position of their values, not by the names of
 * the members.
 */
#include "gamedata/friend_list.h"

#include <gtest/gtest.h>

#include "window/main_window_controls.h"
#include "gamedata/friend_list_view.h"
#include "support/game_session.h"
#include "support/garden_world.h"

namespace floravin {
namespace {

// A friend object as the game writes it: uin, nick, level, charmlevel, rosemoney,
// charmtotal, is_gamevip.
std::string Friend(const std::string& uin, const std::string& nick, const std::string& gold,
                   const std::string& vip) {
  // Seven members give seven ":" and so eight pieces, the fewest that are listed. The number is
  // put in without quotes or checks, so a caller can also build a broken object.
  return "{\"uin\":" + uin + ",\"nick\":\"" + nick + "\",\"level\":3,\"charmlevel\":1," +
         "\"rosemoney\":" + gold + ",\"charmtotal\":5,\"is_gamevip\":" + vip + "}";
}

TEST(ReadFriendList, GroupsAndFriendsByPosition) {
  const std::string answer =
      "{\"result\":0,\"resultstr\":\"操作成功\",\"group\":[{\"group0\":\"我的好友\"},"
      "{\"group1\":\"同\\x20学\"}],\"group0\":[" +
      Friend("10002", "小明", "8800", "0") + "," + Friend("4123456789", "大\\x20号", "0", "2") +
      "],\"group1\":[" + Friend("10003", "小红", "150", "1") +
      // 7 pieces at ":": left out, still counted.
      ",{\"uin\":10004,\"nick\":\"短\",\"level\":3,\"charmlevel\":1,\"rosemoney\":9,\"x\":0}"
      "],\"friendcount\":4}";
  const auto list = ReadFriendList(answer);
  ASSERT_TRUE(list.has_value());
  // Group 1 counts 2 though only one of its friends is listed, because the short object still
  // counts. The escaped \x20 in the name is read as a blank.
  EXPECT_EQ(list->groups, (std::vector<GroupEntry>{{0, "我的好友", 2}, {1, "同 学", 2}}));
  // The second number is above 2147483647, so it would not fit a signed 32-bit integer.
  EXPECT_EQ(list->friends, (std::vector<FriendEntry>{{10002, "小明", 8800, 0, 0},
                                                     {4123456789, "大 号", 0, 2, 0},
                                                     {10003, "小红", 150, 1, 1}}));
  // Groups come first, so a friend's parent is a position in this same list: 0 for the first group
  // and 1 for the second, with -1 for the groups themselves. A group carries its number plus one,
  // a friend the account number.
  EXPECT_EQ(FriendTreeItems(*list),
            (std::vector<TreeItem>{{"我的好友 (2 人)", 1, -1, true},
                                   {"同 学 (2 人)", 2, -1, true},
                                   {"小明(10002) 金钱:8800 蓝钻:0", 10002, 0, false},
                                   {"大 号(4123456789) 金钱:0 蓝钻:2", 4123456789, 0, false},
                                   {"小红(10003) 金钱:150 蓝钻:1", 10003, 1, false}}));
}

TEST(ReadFriendList, AnObjectOfExactlyEightPiecesIsListed) {
  // The member names differ from the game's and still do no harm: the gold is taken from the fifth
  // member and the last value from the seventh.
  const auto list = ReadFriendList(
      "{'group':[{'group0':'好友'}],'group0':[{'uin':7,'nick':'甲','a':1,'b':2,'gold':3,'c':4,"
      "'vip':5}],'x':0}");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->friends, (std::vector<FriendEntry>{{7, "甲", 3, 5, 0}}));
}

TEST(ReadFriendList, GroupGIsTriedAfterTheLastGroupAndNoFurther) {
  // Two groups, 0 and 1; the sections of groups 1 (empty), 2 and 3. Group 2 is the one past
  // the last and is read; its friend has no group item. Group 3 is not looked for.
  const auto list = ReadFriendList(
      "{\"group\":[{\"group0\":\"甲\"},{\"group1\":\"乙\"}],\"group1\":[],\"group2\":[" +
      Friend("10002", "丙", "1", "0") + "],\"group3\":[" + Friend("10003", "丁", "1", "0") +
      "],\"friendcount\":2}");
  ASSERT_TRUE(list.has_value());
  // Group 0 has no section and group 1 an empty one; neither gets a count, and their tree texts
  // show none.
  EXPECT_EQ(list->groups, (std::vector<GroupEntry>{{0, "甲", std::nullopt}, {1, "乙", std::nullopt}}));
  // The 2 at the end is the number of the section the friend was found in, although no such group
  // is listed.
  EXPECT_EQ(list->friends, (std::vector<FriendEntry>{{10002, "丙", 1, 0, 2}}));
  EXPECT_EQ(FriendTreeItems(*list),
            (std::vector<TreeItem>{{"甲", 1, -1, false},
                                   {"乙", 2, -1, false},
                                   {"丙(10002) 金钱:1 蓝钻:0", 10002, -1, false}}));
  EXPECT_EQ(FriendAtTreeIndex(*list, 2), std::nullopt) << "a friend without a group item";
}

// The last two texts are cut short in different places: one never closes the group list, the other
// has a group without a name.
TEST(ReadFriendList, AnAnswerWithoutAGroupListIsNoFriendList) {
  for (const char* text : {"", "系统内部繁忙", "{\"result\":-1,\"resultstr\":\"您还没有登录\"}",
                           "{\"group\":[{\"group0\":\"甲\"}", "{\"group\":[{\"group0\"}],"}) {
    EXPECT_EQ(ReadFriendList(text), std::nullopt) << text;
  }
  // An empty group list is still a list, so the result has a value and merely holds nothing.
  const auto none = ReadFriendList("{\"result\":0,\"group\":[],\"friendcount\":0}");
  ASSERT_TRUE(none.has_value()) << "a player without groups";
  EXPECT_TRUE(none->groups.empty());
}

// All three objects have enough pieces, so they pass the first test and fall only on the number:
// zero, a quoted text, and twenty nines, which exceed 64 bits. The group's count includes them all
// the same.
TEST(ReadFriendList, AnObjectWhoseNumberIsNoAccountNumberIsLeftOut) {
  const auto list = ReadFriendList("{\"group\":[{\"group0\":\"甲\"}],\"group0\":[" +
                                   Friend("0", "零", "1", "0") + "," +
                                   Friend("\"x1\"", "坏", "1", "0") + "," +
                                   Friend("99999999999999999999", "大", "1", "0") + "],\"x\":0}");
  ASSERT_TRUE(list.has_value());
  EXPECT_TRUE(list->friends.empty());
  EXPECT_EQ(list->groups.front().friendCount, 3);
}

TEST(FriendListRecords, TheTreeIndexLeadsBackToTheFriend) {
  FriendList list;
  list.groups = {{0, "甲", 1}, {1, "乙", 1}};
  list.friends = {{10002, "小(明)", 5, 0, 0}, {10003, "小红", 0, 0, 1}};
  EXPECT_EQ(FriendAtTreeIndex(list, -1), std::nullopt);
  EXPECT_EQ(FriendAtTreeIndex(list, 0), std::nullopt);
  EXPECT_EQ(FriendAtTreeIndex(list, 1), std::nullopt);
  // The two groups take indices 0 and 1, so friends begin at 2 and index 3 is the friend at
  // position 3 - 2 = 1. Index 4 is already past the end.
  EXPECT_EQ(FriendAtTreeIndex(list, 3)->number, 10003);
  EXPECT_EQ(FriendAtTreeIndex(list, 4), std::nullopt);
  // The name is cut at its first bracket.
  EXPECT_EQ(FriendDisplayName(list.friends[0]), "小");
  EXPECT_EQ(FindGroupItem(list, 1), 1);
  // -1 stands for a group that is not in the list.
  EXPECT_EQ(FindGroupItem(list, 2), -1);
}

class LoadFriendListTest : public test::GameSessionTest {
 protected:
  test::GardenWorld garden_{server_};
};

TEST_F(LoadFriendListTest, FillsBothTreesFromTheServer) {
  garden_.Player(20002, "阿花", 300, 1);
  // One more than the largest signed 32-bit number, to show that such accounts survive the whole
  // way from the server to the tree.
  garden_.Player(2147483648, "二十一亿", 0);
  garden_.Player(30003, "小 明", 50);
  garden_.Befriend(kPlayer, 20002);
  garden_.Befriend(kPlayer, 2147483648);
  // The other two are befriended without a group name and turn up in the first group.
  garden_.Befriend(kPlayer, 30003, "同 学");
  LoadFriendList(session_);

  const std::vector<TreeItem> expected = {
      {"我的好友 (2 人)", 1, -1, true},
      {"同 学 (1 人)", 2, -1, true},
      {"阿花(20002) 金钱:300 蓝钻:1", 20002, 0, false},
      {"二十一亿(2147483648) 金钱:0 蓝钻:0", 2147483648, 0, false},
      {"小 明(30003) 金钱:50 蓝钻:0", 30003, 1, false}};
  EXPECT_EQ(window_.TreeItems("基础_好友数据"), expected);
  // Both trees are filled from the one answer and must stay alike.
  EXPECT_EQ(window_.TreeItems("好友_好友列表"), expected);
  EXPECT_EQ(records_.friends.Get().friends.size(), 3u);
  EXPECT_EQ(server_.requests().LastTo("/cgi-bin/getFriendsInfo0908")->body,
            "gprand=0.1897265613079071&benew0908=1");
  EXPECT_EQ(window_.Get(kOverallProgress).value, 3);
  EXPECT_EQ(window_.Get(kOverallProgress).maximum, 4);
  EXPECT_TRUE(LogMessages().empty());
}

TEST_F(LoadFriendListTest, AnAnswerThatCannotBeReadKeepsTheFriendsItHad) {
  garden_.Player(20002, "阿花");
  garden_.Befriend(kPlayer, 20002);
  LoadFriendList(session_);
  const std::vector<TreeItem> before = window_.TreeItems("好友_好友列表");
  // One group and one friend; without this check, two empty trees would also pass as unchanged.
  ASSERT_EQ(before.size(), 2u);

  // Spoils the next answer to this path only.
  server_.knobs().Garbage("/cgi-bin/getFriendsInfo0908", 1);
  LoadFriendList(session_);
  EXPECT_EQ(window_.TreeItems("好友_好友列表"), before);
  EXPECT_EQ(window_.TreeItems("基础_好友数据"), before);

  // Sends the requests to a local port where no server of the test listens, so this failure is a
  // missing answer rather than an unreadable one.
  session_.addresses = ServiceAddresses::AllAt("http://127.0.0.1:1");
  LoadFriendList(session_);
  EXPECT_EQ(window_.TreeItems("好友_好友列表"), before);
  // Each failure leaves one message, and the wording tells the two causes apart; the successful
  // first load left none.
  EXPECT_EQ(LogMessages(), (std::vector<std::string>{"读取好友列表失败: 服务器的应答无法读取!",
                                                     "读取好友列表失败: 服务器没有应答!"}));
}

}  // namespace
}  // namespace floravin
