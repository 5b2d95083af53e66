#pragma once

#include <string>
#include <string_view>

// Unpredictable tokens for login keys and verification codes (OpenSSL's generator).
namespace floravin::server {

// length characters drawn uniformly from alphabet.
std::string RandomText(std::size_t length, std::string_view alphabet);
// A login key (skey) as the login cookie carries it: "@" followed by 20 letters and digits.
std::string NewLoginKey();
// A four-character verification code of upper-case letters that are easy to read.
std::string NewVerifyCode();

}  // namespace floravin::server
