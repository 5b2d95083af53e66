/*
 * Computes the stored login secret and the digest a login is compared with. The password is
 * reduced to one byte per UTF-16 unit, hashed three times with MD5 and written as upper-case hex;
 * the digest then hashes that secret together with the verification code. A failed hash gives an
 * empty string, so callers must not take an empty result for a digest.
 */
#include "server/login_secret.h"

#include <openssl/evp.h>

#include <array>

#include "text/text_ops.h"

namespace floravin::server {
namespace {

using Digest = std::array<unsigned char, 16>;

bool Md5(std::string_view bytes, Digest& out) {
  unsigned int size = 0;
  return EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_md5(), nullptr) == 1 &&
         size == out.size();
}

std::string UpperHex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (unsigned char byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

// Each character's UTF-16 code unit, low 8 bits only. Characters outside the basic plane
// are two surrogate units, each contributing its low byte.
std::string LowBytesOfUtf16Units(std::string_view utf8) {
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t cp = lead;
    std::size_t length = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
      cp = lead & 0x07;
      length = 4;
    } else if (lead >= 0xE0) {
      cp = lead & 0x0F;
      length = 3;
    } else if (lead >= 0xC0) {
      cp = lead & 0x1F;
      length = 2;
    }
    if (length > 1 && i + length <= utf8.size()) {
      for (std::size_t k = 1; k < length; ++k) {
        // Each following byte adds six bits: E5 B0 8F starts as 5, becomes 0x170, then 0x5C0F,
        // which leaves the byte 0F.
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      }
    } else {
      // A sequence cut off by the end of the text advances one byte, so nothing is read past the
      // end.
      length = 1;
    }
    i += length;
    if (cp >= 0x10000) {
      // U+1F600 gives 0xF600 here, the units D83D and DE00, and so the bytes 3D 00.
      const char32_t v = cp - 0x10000;
      bytes += static_cast<char>((0xD800 + (v >> 10)) & 0xFF);
      bytes += static_cast<char>((0xDC00 + (v & 0x3FF)) & 0xFF);
    } else {
      bytes += static_cast<char>(cp & 0xFF);
    }
  }
  return bytes;
}

}  // namespace

std::string Md5UpperHex(std::string_view bytes) {
  Digest digest{};
  if (!Md5(bytes, digest)) return {};
  return UpperHex(digest);
}

std::string LoginSecretFromPassword(std::string_view password) {
  Digest d1{}, d2{}, d3{};
  const std::string bytes = LowBytesOfUtf16Units(password);
  const auto raw = [](const Digest& d) {
    return std::string_view(reinterpret_cast<const char*>(d.data()), d.size());
  };
  // The second and third rounds hash the 16 raw bytes, not their hex text; hashing the hex would
  // give another secret.
  if (!Md5(bytes, d1) || !Md5(raw(d1), d2) || !Md5(raw(d2), d3)) return {};
  return UpperHex(d3);
}

std::string ExpectedLoginDigest(std::string_view secret, std::string_view verifyCode) {
  // Upper-casing the code makes the letter case in which it was typed irrelevant.
  return Md5UpperHex(std::string(secret) + ToUpperAscii(verifyCode));
}

}  // namespace floravin::server
