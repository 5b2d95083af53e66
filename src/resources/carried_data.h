#pragma once

#include <string_view>

// Data files compiled into the program.
namespace floravin {

// The plant table: 255 lines separated by CR LF, each "<key>=" and 14 fields separated by "|".
std::string_view CarriedPlantTable();

// The skin file SkinH.She (app/skin.h reads it).
std::string_view CarriedSkin();
// The banners: 24-bit uncompressed BMP files, 374 x 100 (login window) and 694 x 60 (main
// window); tools/generate_artwork.py paints them.
std::string_view CarriedLoginBanner();
std::string_view CarriedMainBanner();
// The program's icon (windows and tray): a 128 x 128 PNG.
std::string_view CarriedProgramIcon();

}  // namespace floravin
