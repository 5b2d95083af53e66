#pragma once

#include <string>
#include <string_view>

// The verification picture of the web login: the code's characters drawn with a small
// bitmap font of the server's own, each shifted, slanted and coloured at random, over a
// speckled background crossed by a few lines.
namespace floravin::server {

inline constexpr int kVerifyPictureWidth = 130;
inline constexpr int kVerifyPictureHeight = 45;

// A 24-bit BMP of kVerifyPictureWidth × kVerifyPictureHeight. Letters A-Z and digits are
// drawn (lower case as upper case); any other character as a hollow box. Only the first
// four characters fit.
std::string VerifyPicture(std::string_view code);

// Whether the font has a glyph for c (tests).
bool VerifyFontHas(char c);

}  // namespace floravin::server
