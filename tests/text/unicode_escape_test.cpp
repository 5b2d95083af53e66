#include "text/unicode_escape.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace floravin {
namespace {

using namespace std::string_literals;

TEST(HexByte, TwoUpperCaseDigitsHighHalfFirst) {
  EXPECT_EQ(HexByte(0x00), "00");
  EXPECT_EQ(HexByte(0x0A), "0A");
  EXPECT_EQ(HexByte(0xA0), "A0");
  EXPECT_EQ(HexByte(0xFF), "FF");
}

TEST(ToUtf16, LittleEndianUnitsWithOneTrailingZeroUnit) {
  EXPECT_EQ(ToUtf16(""), "\0\0"s);
  EXPECT_EQ(ToUtf16("A中"), "A\0\x2D\x4E\0\0"s);
  // 1F600 less 10000 is F600; its upper ten bits, 3D, give D83D and its lower ten, 200, give DE00,
  // each stored low byte first.
  EXPECT_EQ(ToUtf16("😀"), "\x3D\xD8\x00\xDE\0\0"s) << "U+1F600 as a surrogate pair";
  EXPECT_EQ(ToUtf16("a\xFF"), "a\0\xFD\xFF\0\0"s) << "a broken byte becomes U+FFFD";
}

struct EscapeCase {
  const char* what;
  std::string text;
  std::string escaped;
};

// GoogleTest finds this function through the argument's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const EscapeCase& c, std::ostream* out) { *out << c.what; }

class EscapeNonAsciiTable : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeNonAsciiTable, EscapesTheUtf16FormOfTheText) {
  EXPECT_EQ(EscapeNonAscii(ToUtf16(GetParam().text)), GetParam().escaped);
  EXPECT_EQ(EscapeResponse(GetParam().text), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeNonAsciiTable,
    testing::Values(EscapeCase{"ascii_unchanged", R"({"a":1,"b":"x y/z","c":[true,null]})",
                               R"({"a":1,"b":"x y/z","c":[true,null]})"},
                    EscapeCase{"chinese", R"({"r":"操作成功"})",
                               R"({"r":"\u64CD\u4F5C\u6210\u529F"})"},
                    EscapeCase{"escaped_quote", R"("a\"b")", R"("a\u0022b")"},
                    EscapeCase{"escaped_backslash", R"("a\\b")", R"("a\u005Cb")"},
                    EscapeCase{"line_break_escape_loses_its_meaning", R"("a\nb\r\t")",
                               R"("a\u006Eb\u0072\u0074")"},
                    EscapeCase{"lower_case_escape_kept", R"("\u4e2d\u00e9")", R"("\u4e2d\u00e9")"},
                    EscapeCase{"upper_case_escape_kept", R"("\u4E2D")", R"("\u4E2D")"},
                    EscapeCase{"trailing_backslash_dropped", "ab\\", "ab"},
                    EscapeCase{"backslash_before_chinese", "\\中", R"(\u4E2D)"},
                    EscapeCase{"latin_letter_escaped", "café", R"(caf\u00E9)"},
                    EscapeCase{"outside_the_basic_plane", "😀", R"(\uD83D\uDE00)"},
                    EscapeCase{"trail_byte_5c_character", "淺", R"(\u6DFA)"},
                    EscapeCase{"backslash_before_a_pair", "\\😀x", R"(\uD83D\uDE00x)"},
                    EscapeCase{"broken_byte_becomes_fffd", "a\xFF\\\xFE" "b", R"(a\uFFFD\uFFFDb)"},
                    EscapeCase{"escape_u_at_the_end", "x\\u", R"(x\u)"},
                    EscapeCase{"backslash_before_zero", "a\\\0b"s, "a"},
                    EscapeCase{"long_ascii_runs_around_escapes",
                               std::string(300, 'a') + "中\\\"" + std::string(300, 'b'),
                               std::string(300, 'a') + R"(\u4E2D\u0022)" + std::string(300, 'b')},
                    EscapeCase{"ends_at_first_zero", "ab\0cd"s, "ab"}, EscapeCase{"empty", "", ""}),
    [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.what; });

TEST(EscapeNonAscii, IgnoresAnOddTrailingByteAndAMissingZeroUnit) {
  // Five bytes hold the units a and b and half of a third, which is ignored; the end of the input
  // closes the text just as a zero unit would.
  EXPECT_EQ(EscapeNonAscii("a\0b\0c"s), "ab");
  EXPECT_EQ(EscapeNonAscii(""), "");
}

}  // namespace
}  // namespace floravin
