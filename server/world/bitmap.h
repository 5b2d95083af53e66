#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Small uncompressed pictures (24-bit BMP files): the verification picture and avatars.
namespace floravin::server {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// A width × height BMP file whose pixel (x, y), y counted from the top, is pixel(x, y).
std::string MakeBmp(int width, int height, const std::function<Rgb(int x, int y)>& pixel);

}  // namespace floravin::server
