#include "login/password_digest.h"

#include <openssl/evp.h>

#include <array>

#include "text/text_ops.h"
#include "text/utf8.h"

namespace floravin {
namespace {

using Digest = std::array<unsigned char, 16>;

bool Md5(std::string_view bytes, Digest& out) {
  unsigned int size = 0;
  return EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_md5(), nullptr) == 1 &&
         size == out.size();
}

std::string_view Raw(const Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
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

}  // namespace

std::string PasswordLoginBytes(std::string_view password) {
  std::string bytes;
  bytes.reserve(password.size());
  for (std::size_t pos = 0; pos < password.size();) {
    const char32_t character = DecodeUtf8(password, pos);
    if (character >= 0x10000) {
      // Outside the basic plane: a surrogate pair, each unit giving its low byte.
      const char32_t v = character - 0x10000;
      bytes += static_cast<char>((0xD800 + (v >> 10)) & 0xFF);
      bytes += static_cast<char>((0xDC00 + (v & 0x3FF)) & 0xFF);
    } else {
      bytes += static_cast<char>(character & 0xFF);
    }
  }
  return bytes;
}

std::string Md5UpperHex(std::string_view bytes) {
  Digest digest{};
  if (!Md5(bytes, digest)) return {};
  return UpperHex(digest);
}

std::string LoginSecret(std::string_view password) {
  Digest d1{}, d2{}, d3{};
  if (!Md5(PasswordLoginBytes(password), d1) || !Md5(Raw(d1), d2) || !Md5(Raw(d2), d3)) return {};
  return UpperHex(d3);
}

std::string DigestWithCode(std::string_view secret, std::string_view verifyCode) {
  if (secret.empty()) return {};
  return Md5UpperHex(std::string(secret) + ToUpperAscii(verifyCode));
}

std::string PasswordDigest(std::string_view password, std::string_view verifyCode) {
  return DigestWithCode(LoginSecret(password), verifyCode);
}

}  // namespace floravin
