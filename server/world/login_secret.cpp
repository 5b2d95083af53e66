#include "server/world/login_secret.h"

#include "login/password_digest.h"

// The client's password digest is the one implementation of these secrets; the server
// computes the same values through it.
namespace floravin::server {

std::string Md5UpperHex(std::string_view bytes) { return floravin::Md5UpperHex(bytes); }

std::string LoginSecretFromPassword(std::string_view password) {
  return floravin::LoginSecret(password);
}

std::string ExpectedLoginDigest(std::string_view secret, std::string_view verifyCode) {
  return floravin::DigestWithCode(secret, verifyCode);
}

}  // namespace floravin::server
