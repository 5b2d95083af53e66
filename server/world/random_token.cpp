/*
 * Draws text from OpenSSL's random bytes, 64 at a time, and builds the login keys and verification
 * codes from it.
 */
#include "server/world/random_token.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace floravin::server {

std::string RandomText(std::size_t length, std::string_view alphabet) {
  std::string text;
  text.reserve(length);
  // Rejection sampling keeps every character equally likely.
  const unsigned limit = 256 - 256 % alphabet.size();
  while (text.size() < length) {
    unsigned char buffer[64];
    if (RAND_bytes(buffer, sizeof buffer) != 1) {
      throw std::runtime_error("the random generator failed");
    }
    // For 62 characters the limit is 248: bytes 248 to 255 are dropped, as they would favour the
    // first eight.
    for (unsigned char byte : buffer) {
      if (byte < limit && text.size() < length) text += alphabet[byte % alphabet.size()];
    }
  }
  return text;
}

std::string NewLoginKey() {
  return "@" + RandomText(20, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

std::string NewVerifyCode() { return RandomText(4, "ABCDEFGHJKLMNPQRSTUVWXY"); }

}  // namespace floravin::server
