#include "graphics/bitmap_file.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

namespace floravin {
namespace {

using namespace std::string_literals;

// 2 x 2, 24 bits, bottom-up: rows padded to 8 bytes, the bottom row first.
// Top: red, green. Bottom: blue, 0x102030.
const std::string kTwoByTwo =
    "BM\x46\0\0\0\0\0\0\0\x36\0\0\0"                   // file header: size 70, data at 54
    "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0"       // 40-byte header: 2 x 2, 1 plane, 24 bits
    "\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"  // no compression, 16 bytes of data
    "\xff\0\0\x30\x20\x10\0\0"                         // bottom row: blue, 0x102030, padding
    "\0\0\xff\0\xff\0\0\0"s;                           // top row: red, green, padding

// 1 x 2, 32 bits, top-down (negative height).
const std::string kTopDown32 =
    "BM\x3e\0\0\0\0\0\0\0\x36\0\0\0"
    "\x28\0\0\0\x01\0\0\0\xfe\xff\xff\xff\x01\0\x20\0"
    "\0\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
    "\x11\x22\x33\0"   // top: 0x332211
    "\x44\x55\x66\0"s;  // bottom: 0x665544

TEST(BitmapFile, ReadsUncompressedRowsInEitherOrder) {
  const auto image = DecodeBitmap(kTwoByTwo);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->pixels,
            (std::vector<std::uint32_t>{0xffff0000, 0xff00ff00, 0xff0000ff, 0xff102030}));

  const auto topDown = DecodeBitmap(kTopDown32);
  ASSERT_TRUE(topDown);
  EXPECT_EQ(topDown->width, 1);
  EXPECT_EQ(topDown->height, 2);
  EXPECT_EQ(topDown->pixels, (std::vector<std::uint32_t>{0xff332211, 0xff665544}));
}

TEST(BitmapFile, RefusesWhatIsNotAnUncompressedBitmapItsBytesHold) {
  const auto patched = [](std::size_t at, std::string bytes) {
    std::string file = kTwoByTwo;
    file.replace(at, bytes.size(), bytes);
    return file;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"another format", "\x89PNG\r\n\x1a\n" + kTwoByTwo.substr(8)},
      {"one byte of pixels short", kTwoByTwo.substr(0, kTwoByTwo.size() - 1)},
      {"header only", kTwoByTwo.substr(0, 54)},
      {"compressed", patched(30, "\x01\0\0\0"s)},
      {"8-bit palette", patched(28, "\x08\0"s)},
      {"no width", patched(18, "\0\0\0\0"s)},
      {"wider than 16384", patched(18, "\x01\x40\0\0"s)},
      {"pixels said to start past the end", patched(10, "\xff\xff\xff\x7f"s)},
      {"pixels said to start inside the header", patched(10, "\x10\0\0\0"s)},
      {"header longer than the file", patched(14, "\xff\xff\0\0"s)},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodeBitmap(c.bytes)) << c.what;
}

TEST(BitmapFile, LoadsAFileAndNothingForAMissingOne) {
  testing::TempFolder folder;
  testing::WriteFileBytes(folder.Path() / "a.bmp", kTwoByTwo);
  const auto image = LoadBitmapFile(folder.Path() / "a.bmp");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(1, 1), 0xff102030u);
  EXPECT_FALSE(LoadBitmapFile(folder.Path() / "missing.bmp"));
}

}  // namespace
}  // namespace floravin
