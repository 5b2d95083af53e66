#include "text/gbk.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace floravin {
namespace {

TEST(Gbk, RoundTripsChineseAndAscii) {
  const std::string utf8 = "操作成功 ok 淺";
  const std::string gbk = Utf8ToGbk(utf8);
  EXPECT_EQ(gbk, "\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6 ok \x9C\x5C");
  EXPECT_EQ(GbkToUtf8(gbk), utf8);
}

TEST(Gbk, BrokenInputStillGivesText) {
  EXPECT_EQ(GbkToUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(GbkToUtf8("ab\xB2"), "ab\xEF\xBF\xBD") << "a lone lead byte at the end";
  EXPECT_EQ(Utf8ToGbk("x\xC3"), "x?");
}

// The converters are kept from call to call: a conversion cut short must leave nothing
// behind for the next one, on this thread or another.
TEST(Gbk, EachConversionStartsAfresh) {
  EXPECT_EQ(GbkToUtf8("ab\xB2"), "ab\xEF\xBF\xBD");
  EXPECT_EQ(GbkToUtf8("\xB3\xC9"), "成");
  EXPECT_EQ(Utf8ToGbk("x\xE4\xB8"), "x??");
  EXPECT_EQ(Utf8ToGbk("\xAD" "成"), "?\xB3\xC9");
  std::string inThread;
  std::thread([&inThread] { inThread = GbkToUtf8("\xB2\xD9\xD7\xF7") + Utf8ToGbk("功"); }).join();
  EXPECT_EQ(inThread, "操作\xB9\xA6");
}

// Long runs of ASCII are copied past the converter: a character whose trail byte is ASCII,
// or that follows a one-byte character, must still be read whole.
TEST(Gbk, AsciiRunsAroundCharactersKeepEveryCharacterWhole) {
  const std::string run(20, 'x');
  struct Case {
    const char* what;
    std::string gbk;
    std::string utf8;
  };
  const Case cases[] = {
      {"trail byte 5C, then a long run", "\x9C\x5C" + run + "\xB3\xC9", "淺" + run + "成"},
      {"euro sign, then a character with an ASCII trail", "\x80\xB3\x41" + run,
       "\xE2\x82\xAC\xE7\x9F\xA8" + run},
      {"lead byte before a space", "\x81\x20" + run, "\xEF\xBF\xBD " + run},
      {"lead byte at the end of a long run", run + "\xB2", run + "\xEF\xBF\xBD"},
      {"short gaps between characters", "\xB2\xD9,\xD7\xF7, \xB3\xC9;\xB9\xA6", "操,作, 成;功"},
  };
  for (const Case& c : cases) EXPECT_EQ(GbkToUtf8(c.gbk), c.utf8) << c.what;
  EXPECT_EQ(Utf8ToGbk("x\xC3" + run + "成"), "x?" + run + "\xB3\xC9");
  EXPECT_EQ(Utf8ToGbk("\xE4\xB8" + run), "??" + run);
  EXPECT_EQ(Utf8ToGbk(run + "淺" + run), run + "\x9C\x5C" + run);
}

TEST(Gbk, Utf8Validation) {
  EXPECT_TRUE(IsValidUtf8("配置信息 abc"));
  EXPECT_FALSE(IsValidUtf8("\xC5\xE4\xD6\xC3"));  // 配置 in GBK
  EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
  EXPECT_FALSE(IsValidUtf8("ab\xE4\xB8"));         // cut short at the end
  EXPECT_TRUE(IsValidUtf8("a\xEF\xBF\xBD" "b"))   // U+FFFD written in the text
      << "only a broken byte makes text invalid";
}

}  // namespace
}  // namespace floravin
