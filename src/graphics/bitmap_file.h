#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "graphics/pixel_image.h"

// Windows bitmap files (BMP) as the banners are stored: uncompressed, 24 or 32 bits per
// pixel, rows bottom-up or top-down.
namespace floravin {

// The picture in a BMP file's bytes; nothing for bytes that are not such a file (another
// format, a compressed or palette bitmap, a size the bytes do not hold, a picture wider or
// higher than 16384 pixels).
std::optional<PixelImage> DecodeBitmap(std::string_view bytes);

// DecodeBitmap of a file's content; nothing when the file cannot be read.
std::optional<PixelImage> LoadBitmapFile(const std::filesystem::path& path);

}  // namespace floravin
