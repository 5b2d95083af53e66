#pragma once

#include <string>
#include <string_view>

// Conversion between the program's UTF-8 text and GBK, the game server's encoding on the
// wire. Bytes that cannot be converted become U+FFFD (to UTF-8) or "?" (to GBK), so a
// broken answer still yields text.
namespace floravin {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace floravin
