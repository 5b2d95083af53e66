/*
 * Turns form bodies, query strings and Cookie headers into names and values that callers look up
 * by name. FormFields::Parse splits before it decodes and keeps duplicates in order, and lookups
 * scan from the front, so the first match wins. Cookie values are trimmed but not percent-decoded.
 */
#include "server/http/form_fields.h"

#include <charconv>

#include "text/text_ops.h"

namespace floravin::server {
namespace {

// Gives -1 for a character that is no hex digit, so that callers can test before they compute.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a slash.
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      // A percent sign without two hex digits after it stays as it is: "50%" decodes to "50%".
      out += text[i];
    }
  }
  return out;
}

FormFields FormFields::Parse(std::string_view text) {
  FormFields form;
  if (text.empty()) return form;
  // Splitting comes before decoding, so an escaped "%26" lands inside a value and does not end the
  // field.
  for (const std::string& piece : Split(text, "&")) {
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    if (eq == std::string::npos) {
      form.fields_.emplace_back(PercentDecode(piece), std::string());
    } else {
      form.fields_.emplace_back(PercentDecode(std::string_view(piece).substr(0, eq)),
                                PercentDecode(std::string_view(piece).substr(eq + 1)));
    }
  }
  return form;
}

bool FormFields::Has(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.first == name) return true;
  }
  return false;
}

std::string FormFields::Get(std::string_view name) const {
  for (const auto& field : fields_) {
    if (field.first == name) return field.second;
  }
  return {};
}

std::optional<std::int64_t> FormFields::Int(std::string_view name) const {
  if (!Has(name)) return std::nullopt;
  const std::string value = Get(name);
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole value must be used up: "12x", an empty value and a number past 64 bits give nullopt,
  // while "-5" is accepted.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return number;
}

std::optional<std::string> CookieFromHeader(std::string_view cookieHeader, std::string_view name) {
  for (const std::string& piece : Split(cookieHeader, ";")) {
    const std::string_view pair = TrimBlanks(piece);
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (TrimBlanks(pair.substr(0, eq)) == name) return std::string(TrimBlanks(pair.substr(eq + 1)));
  }
  return std::nullopt;
}

}  // namespace floravin::server
