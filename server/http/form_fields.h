#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace floravin::server {

// The fields of a form body or query string ("a=1&b=2"), in order, with "+" and "%XX"
// decoded. A piece without "=" is a field with an empty value.
class FormFields {
 public:
  FormFields() = default;
  static FormFields Parse(std::string_view text);

  bool Has(std::string_view name) const;
  // The first field called name; empty when absent.
  std::string Get(std::string_view name) const;
  // The first field called name as a whole number; nullopt when absent or not a number.
  std::optional<std::int64_t> Int(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& All() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

std::string PercentDecode(std::string_view text);
// The value of the first cookie called name in a Cookie header, if any.
std::optional<std::string> CookieFromHeader(std::string_view cookieHeader, std::string_view name);

}  // namespace floravin::server
