/*
 * Checks how the bytes of an answer become UTF-8 text, from GBK and from UTF-8 input, with both
 * conversions stopping at the first zero byte.
 */
#include "text/response_text.h"

#include <gtest/gtest.h>

#include <string>

namespace floravin {
namespace {

using namespace std::string_literals;

TEST(ResponseText, GbkBytesUpToTheFirstZeroBecomeUtf8) {
  EXPECT_EQ(ResponseText("\xB2\xD9\xD7\xF7\xB3\xC9\xB9\xA6 ok\0junk"s), "操作成功 ok");
  EXPECT_EQ(ResponseText("\x9C\x5C"), "淺") << "trail byte 0x5C is part of the character";
  EXPECT_EQ(ResponseText("{\"a\":1}"), "{\"a\":1}");
  EXPECT_EQ(ResponseText(""), "");
  EXPECT_EQ(ResponseText("\0abc"s), "");
}

TEST(ResponseText, Utf8AnswersKeepTheirTextAndLoseBrokenBytes) {
  EXPECT_EQ(Utf8ResponseText("登录成功\0junk"s), "登录成功");
  EXPECT_EQ(Utf8ResponseText("ok\xFF!"), "ok\uFFFD!");
  // E4 opens a three-byte sequence whose last byte is absent here; each of the two bytes left over
  // yields its own U+FFFD.
  EXPECT_EQ(Utf8ResponseText("\xE4\xB8"), "\uFFFD\uFFFD") << "a cut-off character";
  EXPECT_EQ(Utf8ResponseText(""), "");
}

}  // namespace
}  // namespace floravin
