/*
 * Builds the whole BMP file in one string: two headers of 54 bytes together, then the rows, with
 * pixel called once for each point. The sizes are worked out first because the headers state them.
 */
#include "server/world/bitmap.h"

namespace floravin::server {
namespace {

// Writes the lowest byte first, as BMP requires on any machine: 40 in 4 bytes gives 28 00 00 00 in
// hex.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string MakeBmp(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
  if (width <= 0 || height <= 0) return {};
  // BMP rows fill whole groups of 4 bytes. A width of 130 needs 390 bytes and gets 392; a width of
  // 40 needs 120 and gets no padding.
  const std::uint32_t rowSize = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
  const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(height);
  constexpr std::uint32_t kHeaderSize = 14 + 40;
  std::string out;
  out.reserve(kHeaderSize + imageSize);
  // File header.
  out += "BM";
  PutLe(out, kHeaderSize + imageSize, 4);
  PutLe(out, 0, 4);
  PutLe(out, kHeaderSize, 4);
  // Info header: BITMAPINFOHEADER, 24 bits, no compression, 72 dpi.
  PutLe(out, 40, 4);
  PutLe(out, static_cast<std::uint32_t>(width), 4);
  // A positive height tells readers that the bottom row comes first, so it must agree with the
  // loop below.
  PutLe(out, static_cast<std::uint32_t>(height), 4);
  PutLe(out, 1, 2);
  PutLe(out, 24, 2);
  PutLe(out, 0, 4);
  PutLe(out, imageSize, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 2835, 4);
  PutLe(out, 0, 4);
  PutLe(out, 0, 4);
  // Rows bottom-up, pixels as blue, green, red.
  for (int y = height - 1; y >= 0; --y) {
    std::uint32_t written = 0;
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      out += static_cast<char>(c.b);
      out += static_cast<char>(c.g);
      out += static_cast<char>(c.r);
      written += 3;
    }
    for (; written < rowSize; ++written) out += '\0';
  }
  return out;
}

}  // namespace floravin::server
