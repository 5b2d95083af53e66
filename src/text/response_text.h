#pragma once

#include <string>
#include <string_view>

// Turning the body bytes of an HTTP answer into the program's UTF-8 text. An answer ends at
// its first zero byte (all of it when there is none).
namespace floravin {

// An answer of the game server: GBK bytes, converted to UTF-8. Bytes that are not GBK
// become U+FFFD. Empty bytes (a failed exchange) give empty text.
std::string ResponseText(std::string_view bytes);

// An answer of the web-login server, which already sends UTF-8; broken bytes become U+FFFD.
std::string Utf8ResponseText(std::string_view bytes);

}  // namespace floravin
