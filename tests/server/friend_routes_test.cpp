// The friend list over loopback, picked apart the way the program splits it: double quotes
// to single, the group list after "group':[{", each group's section after "groupN':[{",
// friend objects split at ":" and read by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/cookie_jar.h"
#include "net/game_call.h"
#include "net/http_client.h"
#include "server/world/friends.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

// Every field stays text, exactly as cut out of the answer, so a comparison also catches a changed
// digit or a stray quote that a number conversion would hide. The stream operator lets a failed
// EXPECT_EQ print the friends readably.
struct ReadFriend {
  std::string number, nickname, gold, diamond;
  friend bool operator==(const ReadFriend&, const ReadFriend&) = default;
  friend std::ostream& operator<<(std::ostream& out, const ReadFriend& f) {
    return out << f.number << " " << f.nickname << " " << f.gold << " " << f.diamond;
  }
};

struct ReadGroup {
  std::int64_t number = 0;
  std::string name;
  // Tells a group that is only named in the group list from one that also has its own "groupN"
  // section; an empty friends vector alone could not.
  bool hasSection = false;
  std::vector<ReadFriend> friends;
  friend bool operator==(const ReadGroup&, const ReadGroup&) = default;
};

// The program's splitting of a friend list answer. Group numbers 0 to G are tried.
std::vector<ReadGroup> SplitFriendList(const std::string& text) {
  // This has to come first, since the marks searched for below are written with single quotes.
  const std::string t = ReplaceAll(text, "\"", "'");
  std::vector<ReadGroup> groups;
  // A player without friends gets "group":[], where this mark is absent, so the split leaves one
  // piece and the result is empty. A section such as group0':[{ does not match either, because its
  // digit stands before the quote.
  const auto list = Split(t, "group':[{");
  if (list.size() < 2) return groups;
  for (const std::string& entry : Split(Split(list[1], "}],")[0], "},{")) {
    const auto parts = Split(entry, "':'");
    if (parts.size() < 2) continue;
    // An entry 'group1':'同\x20学' splits into 'group1 and 同\x20学', which become the number 1 and
    // the name 同 学. The answer carries a space as the four characters \x20.
    groups.push_back({TextToInt(RemoveAll(RemoveAll(parts[0], "'"), "group")),
                      ReplaceAll(RemoveAll(parts[1], "'"), "\\x20", " "), false, {}});
  }
  // Sections are matched to groups by position, so section n belongs to the n-th entry of the
  // list. The loop goes one past the last entry to notice a section that no entry announces, and
  // must stop there because groups[n] does not exist.
  for (std::size_t n = 0; n <= groups.size(); ++n) {
    const auto section = Split(t, "group" + std::to_string(n) + "':[{");
    if (section.size() < 2) continue;
    if (n == groups.size()) {
      ADD_FAILURE() << "a section for group " << n << ", which the group list lacks";
      break;
    }
    groups[n].hasSection = true;
    for (const std::string& object : Split(Split(section[1], "}],")[0], "},{")) {
      // Seven members have seven colons, hence eight pieces. Each piece after the first holds one
      // value and the next key, so one unescaped colon in a nickname would shift everything behind
      // it.
      const auto pieces = Split(object, ":");
      EXPECT_EQ(pieces.size(), 8u) << object;
      if (pieces.size() < 8) continue;
      // Pieces are counted from 1. Piece 2 is 3000000001,'nick' and yields 3000000001, the text
      // before its first comma.
      const auto value = [&](int number) {
        return Split(RemoveAll(pieces[number - 1], "'"), ",")[0];
      };
      groups[n].friends.push_back(
          {value(2), ReplaceAll(value(3), "\\x20", " "), value(6), value(8)});
    }
  }
  return groups;
}

class FriendRoutesTest : public test::GameSessionTest {
 protected:
  GameAnswer FriendList() {
    return GameCall(session_.addresses, "getFriendsInfo0908", "benew0908=1");
  }
  test::GardenWorld garden_{server_};
};

TEST_F(FriendRoutesTest, GroupsAndFriendsReadByPosition) {
  garden_.Player(20002, "阿花", 0, 0);
  garden_.Player(3000000001, "小 雪", 8800, 3);
  // 2147483648 is the first number too large for a signed 32-bit integer, and 3000000001 lies
  // further above it.
  garden_.Player(2147483648, "大熊", 150, 0);
  // Holds the characters the splitting relies on. The expected nickname has their full-width
  // forms, so the positions stay put.
  garden_.Player(20004, "a:b,c\"d{e}[f]'g\\h", 42, 1);
  garden_.Befriend(kPlayer, 20002, "我的好友");
  garden_.Befriend(kPlayer, 3000000001, "同 学");
  garden_.Befriend(kPlayer, 20004, "我的好友");
  // Added after 3000000001 although it is smaller, so the expected order follows the adding and
  // not the number.
  garden_.Befriend(kPlayer, 2147483648, "同 学");
  garden_.Group(kPlayer, 2, "空 组");

  const GameAnswer answer = FriendList();
  ASSERT_TRUE(answer.Succeeded()) << answer.Text();
  // Checked on the raw text because SplitFriendList ignores the keys: this pins their names, their
  // order and the escaped space.
  EXPECT_TRUE(Contains(answer.Text(),
                       "{\"uin\":3000000001,\"nick\":\"小\\x20雪\",\"level\":0,\"charmlevel\":0,"
                       "\"rosemoney\":8800,\"charmtotal\":0,\"is_gamevip\":3}"))
      << answer.Text();
  const std::vector<ReadGroup> expected = {
      {0,
       "我的好友",
       true,
       {{"20002", "阿花", "0", "0"}, {"20004", "a：b，c＂d｛e｝［f］＇g＼h", "42", "1"}}},
      {1,
       "同 学",
       true,
       {{"3000000001", "小 雪", "8800", "3"}, {"2147483648", "大熊", "150", "0"}}},
      {2, "空 组", false, {}},
  };
  const std::vector<ReadGroup> read = SplitFriendList(answer.Text());
  ASSERT_EQ(read.size(), expected.size()) << answer.Text();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(read[i].number, expected[i].number);
    EXPECT_EQ(read[i].name, expected[i].name);
    EXPECT_EQ(read[i].hasSection, expected[i].hasSection) << read[i].name;
    EXPECT_EQ(read[i].friends, expected[i].friends) << read[i].name;
  }
  // The count covers all groups together: two friends in each of the first two, none in the third.
  EXPECT_TRUE(Contains(answer.Text(), ",\"friendcount\":4}"));
}

TEST_F(FriendRoutesTest, FriendsWithoutAGroupGoToTheFirstAndNoFriendsIsAnEmptyList) {
  EXPECT_TRUE(Contains(FriendList().Text(), "\"group\":[],\"friendcount\":0}"));

  garden_.Player(20002, "阿花");
  // garden_.Befriend takes a group by name, so a friendship pointing at a number without a group
  // is stored through server::Befriend.
  server_.world().Transaction([](server::Database& db) {
    return server::Befriend(db, kPlayer, 20002, 7, 7);  // group 7 was never made
  });
  const std::vector<ReadGroup> read = SplitFriendList(FriendList().Text());
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, "我的好友");
  // 阿花 was made without amounts, so 1000 gold and 0 diamonds are what a new player starts with
  // here.
  EXPECT_EQ(read[0].friends, (std::vector<ReadFriend>{{"20002", "阿花", "1000", "0"}}));
}

TEST(TownFriendList, APlayerFindsTheTownAtTheirFirstFriendList) {
  test::LocalServer server({.town = true});
  // GameCall is given no cookie, so the login travels through the cookie store, filed under the
  // server's host. Emptying it first leaves this sign-in as the only one.
  ClearCookies();
  StoreCookieHeader(UrlHost(server.BaseUrl()), server.SignIn(10001));
  const ServiceAddresses addresses = ServiceAddresses::AllAt(server.BaseUrl());
  // The second call must find the same three groups of ten, so asking again neither adds to the
  // town nor loses any of it.
  for (int call = 1; call <= 2; ++call) {
    const GameAnswer answer = GameCall(addresses, "getFriendsInfo0908", "benew0908=1");
    const std::vector<ReadGroup> read = SplitFriendList(answer.Text());
    ASSERT_EQ(read.size(), 3u) << answer.Text();
    EXPECT_EQ(read[0].name, "我的好友");
    EXPECT_EQ(read[1].name, "同 学");
    EXPECT_EQ(read[2].name, "玫瑰 花友");
    for (const ReadGroup& group : read) EXPECT_EQ(group.friends.size(), 10u) << call;
    EXPECT_EQ(read[0].friends[0], (ReadFriend{"3000000001", "小雪", "8800", "3"}));
    EXPECT_EQ(read[0].friends[1], (ReadFriend{"2147483648", "阿 花", "15200", "0"}));
    EXPECT_EQ(read[0].friends[2], (ReadFriend{"88886666", "老王", "0", "0"}));
    EXPECT_EQ(read[2].friends[9], (ReadFriend{"4123456789", "四季", "42000", "1"}));
  }
  ClearCookies();
}

}  // namespace
}  // namespace floravin
