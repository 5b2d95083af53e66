/*
 * Derives the login digest in two stages: LoginSecret hashes the password three times, then
 * DigestWithCode ties the result to one verification code. A failed MD5 travels through both
 * stages as an empty text.
 */
#include "login/password_digest.h"

#include <openssl/evp.h>

#include <array>

#include "text/text_ops.h"
#include "text/unicode_escape.h"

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
  // The UTF-16 form holds each unit low byte first and ends in one zero unit.
  const std::string units = ToUtf16(password);
  std::string bytes;
  bytes.reserve(units.size() / 2);
  // Stops before the closing zero unit: "ab" gives the six bytes 61 00 62 00 00 00, of which those
  // at 0 and 2 are taken.
  for (std::size_t i = 0; i + 2 < units.size(); i += 2) bytes += units[i];
  return bytes;
}

std::string Md5UpperHex(std::string_view bytes) {
  Digest digest{};
  if (!Md5(bytes, digest)) return {};
  return UpperHex(digest);
}

std::string LoginSecret(std::string_view password) {
  Digest d1{}, d2{}, d3{};
  // Each round hashes the 16 raw bytes of the one before, not their hex text, which would give
  // another secret.
  if (!Md5(PasswordLoginBytes(password), d1) || !Md5(Raw(d1), d2) || !Md5(Raw(d2), d3)) return {};
  return UpperHex(d3);
}

std::string DigestWithCode(std::string_view secret, std::string_view verifyCode) {
  // Without this check a failed secret would yield a well-formed digest of the code alone.
  if (secret.empty()) return {};
  return Md5UpperHex(std::string(secret) + ToUpperAscii(verifyCode));
}

std::string PasswordDigest(std::string_view password, std::string_view verifyCode) {
  return DigestWithCode(LoginSecret(password), verifyCode);
}

}  // namespace floravin
