#include "login/password_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace floravin {
namespace {

// Values computed independently (Python's hashlib): H = hex(MD5(MD5(MD5(low bytes)))) over
// raw digests; digest = MD5(H + upper(code)); inner-hex = the same with MD5 taken over the
// hex texts in the inner rounds, the mistake a server refuses.
struct DigestCase {
  std::string password;
  std::string code;
  std::string secret;
  std::string digest;
  std::string innerHex;
};

const DigestCase kCases[] = {
    {"123456", "ABCD", "D93AE65992CAF6A8751E334D0A716AD8", "3329120AEA04E028598FF1527E115BD5",
     "258BFE8DDCC01A2AB1387E0B38824652"},
    {"rose123", "abcd", "1B83EB9A2290DA88472BFFBF16EFEB7B", "0E9EECFE3B5E3E0FE445B704D29CC0D8",
     "56913F7E6DB52F7E29D8302ECE22971E"},
    {"P@ss w0rd!", "wxyz", "75288AD99B56BFB24B803F3EEE3EA254", "1B78FFB8B73C047DBFC8736EA071EB4D",
     "F2F035CB0C3685C4F9D2709990EC6DC1"},
    {"", "K7XP", "8B8154F03B75F58A6C702235BF643629", "6227EE8BA45B3D672D1554C0F0EA97DB",
     "1EEFCEC1C453999ED3DB22DA2C9894DD"},
    // Latin-1 letters: one byte each (E4, F6), not their two UTF-8 bytes.
    {"pässwörd", "Q2W3", "DF6FC7A3FE520A0EE7494620021016A2", "A7EFC6CBEB83E3ACC290582132DA28D7",
     "1702248A82FB832F13382E3542E21740"},
    // Chinese: the low byte of each UTF-16 unit (U+5BC6 -> C6, U+7801 -> 01).
    {"密码", "abCD", "C3F1973200C32167E1AE6BCBC74BA31C", "1590320FD7EC272EB1FBB877E10075B0",
     "0C7C997D27B61B96F2B9997DDE25CF55"},
    // Outside the basic plane: two surrogate units, two bytes.
    {"a😀", "XY9Z", "01D53C43A8909DF0D94C0B36B410946A", "3893B7CE978064DD460F9C58D0AFF444",
     "4A05E4FF10E5269A2F4DAD4F12C30674"},
};

TEST(PasswordDigest, MatchesIndependentlyComputedValues) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.password + " / " + c.code);
    EXPECT_EQ(LoginSecret(c.password), c.secret);
    EXPECT_EQ(PasswordDigest(c.password, c.code), c.digest);
    EXPECT_EQ(DigestWithCode(c.secret, c.code), c.digest);
    EXPECT_NE(PasswordDigest(c.password, c.code), c.innerHex);
  }
}

TEST(PasswordDigest, CodeCountsWithoutRegardToLetterCase) {
  EXPECT_EQ(PasswordDigest("rose123", "abcd"), PasswordDigest("rose123", "ABCD"));
  EXPECT_EQ(PasswordDigest("rose123", "aBc9"), PasswordDigest("rose123", "ABC9"));
  EXPECT_NE(PasswordDigest("rose123", "ABCD"), PasswordDigest("rose123", "ABCE"));
}

TEST(PasswordDigest, PasswordBytesAreLowBytesOfUtf16Units) {
  EXPECT_EQ(PasswordLoginBytes("abc"), "abc");
  EXPECT_EQ(PasswordLoginBytes("ä"), "\xE4");
  EXPECT_EQ(PasswordLoginBytes("密码"), "\xC6\x01");
  EXPECT_EQ(PasswordLoginBytes("😀"), std::string("\x3D\x00", 2));  // D83D DE00
  EXPECT_EQ(PasswordLoginBytes("\xFF"
                               "a"),
            "\xFD"
            "a")
      << "a broken byte counts as U+FFFD";
}

TEST(PasswordDigest, ShapeIsThirtyTwoUpperCaseHexDigits) {
  const std::string digest = PasswordDigest("x", "ab12");
  ASSERT_EQ(digest.size(), 32u);
  for (char c : digest) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
  EXPECT_EQ(Md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(DigestWithCode("", "ABCD"), "") << "no secret, no digest";
}

}  // namespace
}  // namespace floravin
