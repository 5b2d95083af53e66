#pragma once

#include <optional>
#include <string>

namespace floravin {

// Where the program's outside services live, each as "http://host:port" without a
// trailing slash. The local game server serves all of them at one address.
struct ServiceAddresses {
  std::string login;   // web login: verification picture and login form
  std::string game;    // game calls under /cgi-bin/
  std::string avatar;  // avatar pictures
  std::string page;    // the game's web page

  static ServiceAddresses AllAt(const std::string& base) { return {base, base, base, base}; }
  friend bool operator==(const ServiceAddresses&, const ServiceAddresses&) = default;
};

// An address as the program keeps it: "http://" or "https://" (any case) and a host, no
// blanks or line breaks, trailing "/" dropped. Nothing when the text is not such an address.
std::optional<std::string> NormalisedServiceAddress(std::string address);

}  // namespace floravin
