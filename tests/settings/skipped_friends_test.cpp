#include "settings/skipped_friends.h"

#include <gtest/gtest.h>

#include <set>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;
using Numbers = std::set<std::int64_t>;

// Skips stored and taken back land in the file as these bytes (UTF-8, as every write of the
// settings file), the rest of the file untouched, and a new reader finds the same friends:
// a 32-bit number, one just past 2^31 and a 10-digit one past 2^32.
TEST(SkippedFriends, StoredSkipsMakeThisFileAndReadBack) {
  TempFolder temp;
  {
    SettingsFile file(temp.Path());
    WriteFileBytes(file.Path(), "[软件设置]\r\n时间_好友间隔=300\r\n");
    for (const std::int64_t number : {20002LL, 2147483648LL, 9876543210LL})
      ASSERT_TRUE(StoreFriendSkipped(file, number, true));
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFileBytes(file.Path()),
              "[软件设置]\r\n"
              "时间_好友间隔=300\r\n"
              "[跳过好友]\r\n"
              "20002=真\r\n"
              "2147483648=真\r\n"
              "9876543210=真\r\n");
    EXPECT_TRUE(StoreFriendSkipped(file, 20002, false));
    ASSERT_TRUE(file.Flush());
    EXPECT_EQ(ReadFileBytes(file.Path()),
              "[软件设置]\r\n"
              "时间_好友间隔=300\r\n"
              "[跳过好友]\r\n"
              "2147483648=真\r\n"
              "9876543210=真\r\n");
  }
  SettingsFile again(temp.Path());
  const StoredSkippedFriends stored = ReadSkippedFriends(again);
  EXPECT_EQ(stored.friends.numbers, (Numbers{2147483648, 9876543210}));
  EXPECT_EQ(stored.problem, "");
}

// The file of the Windows program is GBK: 跳过好友 is CC F8 B9 FD BA C3 D3 D1, 真 is D5 E6.
TEST(SkippedFriends, AGbkFileIsRead) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  WriteFileBytes(file.Path(),
                 "[\xCC\xF8\xB9\xFD\xBA\xC3\xD3\xD1]\r\n"
                 "9876543210=\xD5\xE6\r\n"
                 "20002=\xBC\xD9\r\n");  // 假
  const StoredSkippedFriends stored = ReadSkippedFriends(file);
  EXPECT_EQ(stored.friends.numbers, Numbers{9876543210});
  EXPECT_EQ(stored.problem, "配置信息: [跳过好友] 号码无效或取值不是 真, 已忽略: 20002=假");
}

// Whatever a hand-edited file holds, only account numbers with the value 真 count; the rest
// is named in one log line and nothing else happens.
TEST(SkippedFriends, EntriesThatAreNoSkipAreIgnoredInOneLine) {
  struct Case {
    const char* name;
    std::string section;
    Numbers expected;
    std::string problem;
  };
  const Case cases[] = {
      {"empty section", "", {}, ""},
      {"largest number, leading zeros", "9223372036854775807=真\n0009876543210=真\n",
       {9223372036854775807, 9876543210}, ""},
      {"no account numbers",
       "abc=真\n0=真\n-5=真\n+5=真\n12 34=真\n9223372036854775808=真\n20002=真\n",
       {20002},
       "配置信息: [跳过好友] 号码无效或取值不是 真, 已忽略: abc=真, 0=真, -5=真, +5=真, "
       "12 34=真, 9223372036854775808=真"},
      {"values other than 真", "20002=假\n20003=\n20004=真真\n20005=真\n", {20005},
       "配置信息: [跳过好友] 号码无效或取值不是 真, 已忽略: 20002=假, 20003=, 20004=真真"},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    SettingsFile file(temp.Path());
    WriteFileBytes(file.Path(), "[软件设置]\n30003=真\n[跳过好友]\n" + c.section);
    const StoredSkippedFriends stored = ReadSkippedFriends(file);
    EXPECT_EQ(stored.friends.numbers, c.expected) << c.name;
    EXPECT_EQ(stored.problem, c.problem) << c.name;
  }
}

// Taking a skip back also takes out the other spellings of the number a hand-edited file may
// hold, so the friend does not come back at the next start.
TEST(SkippedFriends, TakingASkipBackRemovesEverySpellingOfTheNumber) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  WriteFileBytes(file.Path(), "[跳过好友]\n09876543210=真\n9876543210=真\n20002=真\n");
  EXPECT_TRUE(StoreFriendSkipped(file, 9876543210, false));
  ASSERT_TRUE(file.Flush());
  EXPECT_EQ(ReadFileBytes(file.Path()), "[跳过好友]\n20002=真\n");
}

}  // namespace
}  // namespace floravin
