/*
 * Checks IniDocument from bytes in to bytes out. Each test builds a document with FromBytes from
 * literal text, looks things up with Find, Value or Entries or changes it with Set or Remove, and
 * compares what ToBytes gives with the exact bytes expected, line breaks and blanks included.
 * Strings passed to and from the document are UTF-8, while the bytes read may also be GBK or
 * damaged, which is settled line by line.
 */
#include "settings/ini_document.h"

#include <gtest/gtest.h>

#include "text/gbk.h"

namespace floravin {
namespace {

// The section stands here in two blocks, the second with blanks inside its brackets, and lookups
// treat both as one section.
TEST(IniDocument, FindsKeysExactlyWithinTheirSection) {
  const auto doc = IniDocument::FromBytes(
      "top=0\r\n"
      "; comment=1\r\n"
      "[软件设置]\r\n"
      "  自身_自动摘取 =  真  \r\n"
      "Key=upper\r\n"
      "key=lower\r\n"
      "empty=\r\n"
      "quoted=\" a \"\r\n"
      "eq=a=b\r\n"
      "[其他]\r\n"
      "自身_自动阳光=假\r\n"
      "[ 软件设置 ]\r\n"
      "自身_自动阳光=真\r\n"
      "Key=second");
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  };
  // Key is in both blocks, as upper and as second, and the first in file order wins. A line splits
  // at its first equals sign, so eq=a=b gives a=b. One outer pair of quotes comes off and the
  // blanks inside it stay. The line top=0 comes before any header, so no named section has it.
  const Case cases[] = {
      {"软件设置", "自身_自动摘取", "真"},  // blanks around key and value are not part of them
      {"软件设置", "Key", "upper"},
      {"软件设置", "key", "lower"},  // case matters
      {"软件设置", "KEY", std::nullopt},
      {"软件设置", "empty", ""},
      {"软件设置", "quoted", " a "},
      {"软件设置", "eq", "a=b"},
      {"软件设置", "自身_自动阳光", "真"},  // found in the second block of the section
      {"其他", "自身_自动阳光", "假"},
      {"软件设置", "top", std::nullopt},
      {"软件设置", "; comment", std::nullopt},
      {"软件设置", "; comment=1", std::nullopt},
      {"missing", "Key", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(doc.Find(c.section, c.key), c.expected) << c.section << " / " << c.key;
  EXPECT_EQ(doc.Value("软件设置", "nothing", "default"), "default");
}

TEST(IniDocument, SetChangesOnlyWhatItMust) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // A replaced line is written anew as key=value, so the blanks in "  a = 1 " go. New lines take
  // the break the document already uses: \r\n after "[t]\r\nx=1", but \n for an empty document or
  // a lone "[s]" that has none to copy.
  const Case cases[] = {
      {"new file", "", "软件设置", "a", "1",
       "[软件设置]\n"
       "a=1\n"},
      {"replace in place", "; hi\r\n[s]\r\n  a = 1 \r\nb=2\r\n", "s", "a", "9",
       "; hi\r\n[s]\r\na=9\r\nb=2\r\n"},
      {"add after the section's last line, before blanks", "[s]\r\na=1\r\n\r\n[t]\r\nx=1\r\n", "s",
       "b", "2", "[s]\r\na=1\r\nb=2\r\n\r\n[t]\r\nx=1\r\n"},
      {"first block of a repeated section grows", "[s]\na=1\n[t]\n[s]\nc=3\n", "s", "b", "2",
       "[s]\na=1\nb=2\n[t]\n[s]\nc=3\n"},
      {"key in the repeated block is changed there", "[s]\na=1\n[s]\nc=3\n", "s", "c", "4",
       "[s]\na=1\n[s]\nc=4\n"},
      {"new section at the end, last line gets its break", "[t]\r\nx=1", "s", "a", "1",
       "[t]\r\nx=1\r\n[s]\r\na=1\r\n"},
      {"section without break at the end", "[s]", "s", "a", "1", "[s]\na=1\n"},
      {"case-distinct key is another key", "[s]\nKey=1\n", "s", "key", "2", "[s]\nKey=1\nkey=2\n"},
      {"blanks at the ends are kept by quoting", "", "s", "a", " x ",
       "[s]\n"
       "a=\" x \"\n"},
      {"a quoted value is quoted again", "", "s", "a", "\"q\"",
       "[s]\n"
       "a=\"\"q\"\"\n"},
      {"BOM kept", "\xEF\xBB\xBF[s]\na=1\n", "s", "a", "2", "\xEF\xBB\xBF[s]\na=2\n"},
  };
  for (const auto& c : cases) {
    auto doc = IniDocument::FromBytes(c.before);
    ASSERT_TRUE(doc.Set(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(doc.ToBytes(), c.after) << c.name;
    // Reading back proves the quoting: " x " is stored inside quotes because bare blanks would be
    // trimmed, and "q" with its own quotes gets a second pair because reading takes one pair off.
    EXPECT_EQ(IniDocument::FromBytes(doc.ToBytes()).Find(c.section, c.key), c.value) << c.name;
  }
}

// Removing a key takes out its every line in every block of the section, and nothing else;
// Entries lists a section's keys in file order, duplicates included.
TEST(IniDocument, RemoveTakesOutEveryLineOfTheKeyAndEntriesListsTheSection) {
  auto doc = IniDocument::FromBytes(
      "[跳过好友]\r\n"
      "20002=真\r\n"
      "; 20002=真\r\n"
      "9876543210=真\r\n"
      "[软件设置]\r\n"
      "20002=真\r\n"
      "[跳过好友]\r\n"
      " 20002 = 真 \r\n"
      "abc=假");
  EXPECT_EQ(doc.Entries("跳过好友"),
            (std::vector<std::pair<std::string, std::string>>{
                {"20002", "真"}, {"9876543210", "真"}, {"20002", "真"}, {"abc", "假"}}));
  // One call takes both lines of the key, the one with blanks around it too, which is why the next
  // call finds nothing and returns false.
  EXPECT_TRUE(doc.Remove("跳过好友", "20002"));
  EXPECT_FALSE(doc.Remove("跳过好友", "20002")) << "nothing left to remove";
  EXPECT_FALSE(doc.Remove("跳过好友", "30003"));
  EXPECT_EQ(doc.ToBytes(),
            "[跳过好友]\r\n"
            "; 20002=真\r\n"
            "9876543210=真\r\n"
            "[软件设置]\r\n"
            "20002=真\r\n"
            "[跳过好友]\r\n"
            "abc=假");
  EXPECT_TRUE(doc.Entries("missing").empty());
}

TEST(IniDocument, RefusesWhatAnIniFileCannotHold) {
  const std::string before = "[s]\na=1\n";
  struct Case {
    const char* section;
    std::string key;
    std::string value;
  };
  // Each of these would read back as something else. A line break in a value starts a new line,
  // the key a=b with value v would come back as key a with value b=v, a leading blank would be
  // trimmed, and [a] or ;a would pass for a header or a comment. The NUL case gives its length
  // because a plain literal would end at the NUL.
  const Case cases[] = {
      {"s", "a", "1\n2"}, {"s", "a", "1\r"}, {"s", "a", std::string("x\0y", 3)},
      {"s", "", "v"},     {"s", "a=b", "v"}, {"s", " a", "v"},
      {"s", "[a]", "v"},  {"s", ";a", "v"},  {"s", "a\nb", "v"},
      {"", "a", "v"},     {"s]", "a", "v"},  {"s\n", "a", "v"},
  };
  for (const auto& c : cases) {
    auto doc = IniDocument::FromBytes(before);
    EXPECT_FALSE(doc.Set(c.section, c.key, c.value)) << c.section << " / " << c.key;
    EXPECT_EQ(doc.ToBytes(), before);
  }
}

TEST(IniDocument, ReadsAGbkFileAndWritesItAsUtf8) {
  const std::string utf8 = "[软件设置]\r\n辅助_送花目标=10001\r\n自身_自动摘取=真\r\n";
  auto doc = IniDocument::FromBytes(Utf8ToGbk(utf8));
  EXPECT_EQ(doc.Find("软件设置", "自身_自动摘取"), "真");
  EXPECT_EQ(doc.Find("软件设置", "辅助_送花目标"), "10001");
  ASSERT_TRUE(doc.Set("软件设置", "自身_自动摘取", "假"));
  // One Set is enough to turn the whole file into UTF-8, including the line it did not touch.
  EXPECT_EQ(doc.ToBytes(), "[软件设置]\r\n辅助_送花目标=10001\r\n自身_自动摘取=假\r\n");
}

TEST(IniDocument, KeepsDamagedLinesByteForByte) {
  // A UTF-8 section, a GBK line, and a line that is neither (a stray lead byte, a NUL).
  const std::string damaged = std::string("\xFF\xFE\x00garbage\x81", 12);
  const std::string bytes =
      "[软件设置]\n" + Utf8ToGbk("自身_自动阳光=假") + "\n" + damaged + "\n自身_自动杀虫=真\n";
  auto doc = IniDocument::FromBytes(bytes);
  EXPECT_EQ(doc.Find("软件设置", "自身_自动阳光"), "假");
  EXPECT_EQ(doc.Find("软件设置", "自身_自动杀虫"), "真");
  ASSERT_TRUE(doc.Set("软件设置", "自身_自动杀虫", "假"));
  const std::string written = doc.ToBytes();
  // The GBK line comes out as UTF-8 although only the last key was set; the damaged line has no
  // valid reading, so its bytes are passed through.
  EXPECT_EQ(written, "[软件设置]\n自身_自动阳光=假\n" + damaged + "\n自身_自动杀虫=假\n");
  // And the mixed result reads back the same.
  const auto again = IniDocument::FromBytes(written);
  EXPECT_EQ(again.Find("软件设置", "自身_自动阳光"), "假");
  EXPECT_EQ(again.Find("软件设置", "自身_自动杀虫"), "假");
  EXPECT_EQ(again.ToBytes(), written);
}

}  // namespace
}  // namespace floravin
