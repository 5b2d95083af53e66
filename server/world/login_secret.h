#pragma once

#include <string>
#include <string_view>

// The secrets of the web login. The client proves it knows the password by sending
// MD5(H + CODE) in upper-case hex, where CODE is the verification code in upper case and
// H = upper-case hex of MD5(MD5(MD5(password))) taken over raw 16-byte digests. The server
// keeps H, never the password itself.
namespace floravin::server {

// H for a password given as UTF-8: each character counts as the low 8 bits of its UTF-16
// code unit, as the game's login page hashes it (plain ASCII passwords hash as they are).
std::string LoginSecretFromPassword(std::string_view password);
// The digest the client must send for a stored secret H and the code shown in the picture.
std::string ExpectedLoginDigest(std::string_view secret, std::string_view verifyCode);
// MD5 of bytes as 32 upper-case hexadecimal digits; empty when MD5 is unavailable.
std::string Md5UpperHex(std::string_view bytes);

}  // namespace floravin::server
