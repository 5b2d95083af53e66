#pragma once

#include <string>
#include <string_view>

// The password digest of the web login. The password never travels: the client sends
// MD5(H + CODE) where CODE is the verification code with a-z in upper case and H the
// password's login secret, MD5(MD5(MD5(password bytes))) over raw 16-byte digests, written
// as upper-case hex. The server keeps H, never the password.
namespace floravin {

// The password's bytes as the web login hashes them: one byte per UTF-16 code unit, its low
// 8 bits (an ASCII password hashes as it is). password is UTF-8; a broken byte counts as
// U+FFFD.
std::string PasswordLoginBytes(std::string_view password);

// H: 32 upper-case hexadecimal digits; empty when MD5 is unavailable.
std::string LoginSecret(std::string_view password);

// MD5(secret + verifyCode with a-z upper-cased) as 32 upper-case hexadecimal digits; empty
// when the secret is empty or MD5 is unavailable.
std::string DigestWithCode(std::string_view secret, std::string_view verifyCode);

// The digest the login form carries: DigestWithCode(LoginSecret(password), verifyCode).
std::string PasswordDigest(std::string_view password, std::string_view verifyCode);

// MD5 of bytes as 32 upper-case hexadecimal digits; empty when MD5 is unavailable.
std::string Md5UpperHex(std::string_view bytes);

}  // namespace floravin
