/*
 * Turns the bytes of an uncompressed BMP into top-down 0xffRRGGBB pixels. LoadBitmapFile reads the
 * whole file into memory and leaves the judging to DecodeBitmap, which checks the header fields
 * first, then that the rows lie inside the bytes, and only then allocates and copies. A failed
 * check gives nullopt, never a partly filled picture.
 */
#include "graphics/bitmap_file.h"

#include <fstream>
#include <iterator>
#include <string>

namespace floravin {
namespace {

constexpr int kMaxSide = 16384;

// Puts the lowest byte first whatever the machine's own byte order. The cast through unsigned char
// keeps a byte such as 0x80 from being sign-extended over the higher ones. The caller must know
// that at + 3 is still within bytes.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

std::optional<PixelImage> DecodeBitmap(std::string_view bytes) {
  // File header (14 bytes), then at least the 40-byte information header.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t dataOffset = Le32(bytes, 10);
  const std::uint32_t headerSize = Le32(bytes, 14);
  // Added in 64 bits, since a header size near 2^32 would otherwise wrap to a small number and
  // pass.
  if (headerSize < 40 || 14 + static_cast<std::uint64_t>(headerSize) > bytes.size()) {
    return std::nullopt;
  }
  const auto width = static_cast<std::int32_t>(Le32(bytes, 18));
  const auto rawHeight = static_cast<std::int32_t>(Le32(bytes, 22));
  const std::uint16_t planes = Le16(bytes, 26);
  const std::uint16_t bitsPerPixel = Le16(bytes, 28);
  const std::uint32_t compression = Le32(bytes, 30);
  const bool topDown = rawHeight < 0;
  // Widened before negating: the lowest 32-bit value has no positive counterpart in 32 bits.
  const std::int64_t height = topDown ? -static_cast<std::int64_t>(rawHeight) : rawHeight;
  if (planes != 1 || compression != 0 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
      width <= 0 || width > kMaxSide || height <= 0 || height > kMaxSide) {
    return std::nullopt;
  }
  const std::uint64_t bytesPerPixel = bitsPerPixel / 8;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) / 4
  // * 4 gives 16.
  const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bytesPerPixel + 3) / 4 * 4;
  if (dataOffset < 14 + headerSize ||
      dataOffset + stride * static_cast<std::uint64_t>(height) > bytes.size()) {
    return std::nullopt;
  }

  PixelImage image;
  image.width = width;
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < image.height; ++y) {
    // A bottom-up file of height 3 holds the top row last, so y = 0 reads file row 2.
    const int fileRow = topDown ? y : image.height - 1 - y;
    const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + dataOffset +
                      stride * static_cast<std::uint64_t>(fileRow);
    std::uint32_t* out = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + static_cast<std::size_t>(x) * bytesPerPixel;
      // Stored blue, green, red (and an unused fourth byte).
      out[x] = 0xff000000u | static_cast<std::uint32_t>(p[2]) << 16 |
               static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
  }
  return image;
}

std::optional<PixelImage> LoadBitmapFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return DecodeBitmap(bytes);
}

}  // namespace floravin
