#pragma once

#include <cstdint>
#include <vector>

namespace floravin {

// A picture as plain pixels: width x height words 0xffRRGGBB, row by row from the top.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  friend bool operator==(const PixelImage&, const PixelImage&) = default;
};

}  // namespace floravin
