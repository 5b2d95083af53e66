// A server's text on its way into a log line: nothing in it may drive a terminal, break the
// line or make it endless.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace floravin {
namespace {

// U+FFFD as UTF-8.
#define R "\xEF\xBF\xBD"

std::string Times(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// A whole escape sequence counts as one, with its parameters or its text up to BEL or ST, so clear
// screen and home give two marks. Broken bytes count one by one: FF and a C3 without its second
// byte also give two.
TEST(LogSafeText, ControlCharactersAndEscapeSequencesBecomeOneReplacementEach) {
  // The NUL case passes its length, 4, because a plain literal would end at the NUL.
  const struct {
    const char* what;
    std::string text;
    std::string safe;
  } cases[] = {
      {"plain text", "您还没有登录", "您还没有登录"},
      {"colour", "\x1b[31m坏\x1b[0m字", R "坏" R "字"},
      {"clear screen and home", "a\x1b[2J\x1b[Hb", "a" R R "b"},
      {"window title, ended by BEL", "a\x1b]0;pwned\x07z", "a" R "z"},
      {"window title, ended by ST", "a\x1b]2;x\x1b\\z", "a" R "z"},
      {"device control string", "a\x1bPq#0;2;0;0;0\x1b\\z", "a" R "z"},
      {"character set", "a\x1b(Bz", "a" R "z"},
      {"reset", "a\x1b" "cz", "a" R "z"},
      {"a lone ESC at the end", "a\x1b", "a" R},
      {"tab, CR, LF", "a\tb\r\nc\rd\ne", "a" R "b" R R "c" R "d" R "e"},
      {"NUL and BEL", std::string("a\0b\x07", 4), "a" R "b" R},
      {"DEL", "a\x7f" "b", "a" R "b"},
      {"C1 next line", "a\xC2\x85" "b", "a" R "b"},
      {"C1 CSI with its parameters", "a\xC2\x9B" "2Jb", "a" R "b"},
      {"C1 OSC up to ST", "a\xC2\x9D" "0;t\xC2\x9C" "b", "a" R "b"},
      {"broken bytes", "a\xFF\xC3" "b", "a" R R "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LogSafeText(c.text), c.safe);
  }
}

TEST(LogSafeText, IsCutAtFiveHundredCharactersWithAnEllipsis) {
  EXPECT_EQ(LogSafeText(Times("花", 500)), Times("花", 500));
  EXPECT_EQ(LogSafeText(Times("花", 501)), Times("花", 500) + "\xE2\x80\xA6");
  // The limit counts characters of the result, not bytes of the input: 600 sequences of four bytes
  // become 600 marks, and 500 of them stay.
  EXPECT_EQ(LogSafeText(Times("\x1b[0m", 600)), Times(R, 500) + "\xE2\x80\xA6");
  // 500 one-byte letters and the three bytes of the ellipsis.
  EXPECT_EQ(LogSafeText(std::string(16 * 1024 * 1024, 'x')).size(), 500u + 3);
  EXPECT_EQ(LogSafeText("abcdef", 3), "abc\xE2\x80\xA6");
}

TEST(LogSafeText, KeepsCrLfPairsOnlyWhenAsked) {
  // The pair stays, while the lone CR, the lone LF and the colour sequence become a mark each.
  EXPECT_EQ(LogSafeText("a\r\nb\rc\nd\x1b[1m", 100, true), "a\r\nb" R "c" R "d" R);
  EXPECT_EQ(LogSafeText("a\r\nb", 100, false), "a" R R "b");
}

#undef R

}  // namespace
}  // namespace floravin
