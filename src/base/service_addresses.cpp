#include "base/service_addresses.h"

#include "text/text_ops.h"

namespace floravin {

std::optional<std::string> NormalisedServiceAddress(std::string address) {
  std::size_t schemeLength = 0;
  if (StartsWithIgnoreCase(address, "http://")) {
    schemeLength = 7;
  } else if (StartsWithIgnoreCase(address, "https://")) {
    schemeLength = 8;
  } else {
    return std::nullopt;
  }
  while (address.ends_with('/')) address.pop_back();
  if (address.size() <= schemeLength ||
      address.find_first_of(" \t\r\n", schemeLength) != std::string::npos) {
    return std::nullopt;
  }
  return address;
}

}  // namespace floravin
