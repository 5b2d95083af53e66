/*
 * Checks that ReadServiceAddresses turns the [服务器] section into four addresses and a list of
 * problems, and that WriteServiceAddresses stores them so that they read back equal. The game
 * address carries the rest: without a usable one there is no result, and another address that is
 * unset or bad takes its value.
 */
#include "settings/server_settings.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;

TEST(ServerSettings, ReadsAddressesFromTheServerSection) {
  struct Case {
    const char* name;
    std::string section;
    std::optional<ServiceAddresses> expected;
    std::size_t problems;
  };
  // The members of ServiceAddresses go 登陆, 游戏, 头像, 网页, not in the order of the file text. A slash
  // at the end of an address is dropped.
  const Case cases[] = {
      {"nothing set", "", std::nullopt, 0},
      {"game only: the others follow it", "游戏地址=http://10.0.0.2:8080/\n",
       ServiceAddresses::AllAt("http://10.0.0.2:8080"), 0},
      {"all four",
       "游戏地址=http://g\n登陆地址=https://l:1\n头像地址=http://a\n网页地址=http://p/\n",
       ServiceAddresses{"https://l:1", "http://g", "http://a", "http://p"}, 0},
      {"a bad one is ignored and reported", "游戏地址=http://g\n头像地址=ftp://a\n",
       ServiceAddresses::AllAt("http://g"), 1},
      {"without a game address the rest is ignored", "登陆地址=http://l\n", std::nullopt, 1},
      {"a bad game address", "游戏地址=localhost:8080\n", std::nullopt, 1},
      {"scheme without host", "游戏地址=http:///\n", std::nullopt, 1},
      {"empty means not set", "游戏地址=\n", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    TempFolder temp;
    SettingsFile file(temp.Path());
    // The game address under [软件设置] is a decoy: a lookup that ignored sections would find it even
    // when nothing is set.
    WriteFileBytes(file.Path(), "[软件设置]\n游戏地址=http://wrong\n[服务器]\n" + c.section);
    const auto stored = ReadServiceAddresses(file);
    EXPECT_EQ(stored.addresses, c.expected) << c.name;
    EXPECT_EQ(stored.problems.size(), c.problems) << c.name;
  }
}

TEST(ServerSettings, WrittenAddressesReadBack) {
  TempFolder temp;
  SettingsFile file(temp.Path());
  const ServiceAddresses addresses{"http://l", "http://g:1", "http://a", "http://p"};
  ASSERT_TRUE(WriteServiceAddresses(file, addresses));
  EXPECT_EQ(ReadServiceAddresses(file).addresses, addresses);
}

}  // namespace
}  // namespace floravin
