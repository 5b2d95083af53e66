/*
 * Feeds ReadSkin the carried skin and small hand-written ones, and checks the two halves of its
 * answer: a finished style sheet with an empty problem, or a problem with an empty style sheet.
 */
#include "program/skin.h"

#include <gtest/gtest.h>

#include "resources/carried_data.h"

namespace floravin {
namespace {

TEST(Skin, TheCarriedSkinIsUsable) {
  const SkinSheet skin = ReadSkin(CarriedSkin());
  EXPECT_EQ(skin.problem, "");
  EXPECT_NE(skin.styleSheet.find("QPushButton"), std::string::npos);
  // Every name was replaced.
  EXPECT_EQ(skin.styleSheet.find('@'), std::string::npos);
}

TEST(Skin, ReplacesNamesByTheirValues) {
  // @rose begins @rose-deep, so a name must be matched whole: replacing @rose first would leave
  // #c2185b-deep.
  const SkinSheet skin = ReadSkin(
      ".SHE 1\r\n"
      "; a comment\r\n"
      "@rose = #c2185b\r\n"
      "@rose-deep=#8e1b47\r\n"
      "\r\n"
      "---\r\n"
      "QLabel { color: @rose-deep; background: @rose; }\n");
  EXPECT_EQ(skin.problem, "");
  EXPECT_EQ(skin.styleSheet, "QLabel { color: #8e1b47; background: #c2185b; }\n");
}

TEST(Skin, TellsWhyAFileCannotBeUsed) {
  struct Case {
    std::string bytes;
    std::string problemPart;
  };
  const Case cases[] = {
      {"", "not a skin file"},
      {"QLabel { color: red; }", "not a skin file"},
      {".SHE 2\n---\n", "version \"2\""},
      {".SHE 1\n@rose = red\nQLabel {}\n", "line 3"},
      {".SHE 1\n@rose = red\n", "no \"---\""},
      {".SHE 1\n@ = red\n---\n", "line 2"},
      {".SHE 1\n@ro.se = red\n---\n", "line 2"},
      {".SHE 1\n---\nQLabel { color: @leaf; }", "@leaf, which is not defined"},
      {".SHE 1\n---\nQLabel { content: \"\xC4\xE3\"; }", "not UTF-8"},
  };
  for (const Case& c : cases) {
    const SkinSheet skin = ReadSkin(c.bytes);
    EXPECT_NE(skin.problem.find(c.problemPart), std::string::npos)
        << c.bytes << " -> " << skin.problem;
    EXPECT_EQ(skin.styleSheet, "");
  }
}

}  // namespace
}  // namespace floravin
