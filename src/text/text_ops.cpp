/*
 * Searches, splits, trims, folds case and reads numbers byte by byte, with no state between calls.
 * ReplaceAll and Split share one scan: find the next match, take the piece before it, resume just
 * past it, and add the tail after the loop. RemoveAll is that scan with an empty replacement.
 */
#include "text/text_ops.h"

#include <climits>

namespace floravin {

bool Contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with) {
  // An empty pattern matches at every position without moving start, so the loop below would not
  // end.
  if (what.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // Inserted text is not searched again and matches do not overlap: replacing "aa" by "b" in "aaa"
  // gives "ba".
  for (std::size_t at; (at = text.find(what, start)) != std::string_view::npos;
       start = at + what.size()) {
    out.append(text.substr(start, at - start));
    out.append(with);
  }
  out.append(text.substr(start));
  return out;
}

std::string RemoveAll(std::string_view text, std::string_view what) {
  return ReplaceAll(text, what, {});
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;
       start = at + separator.size()) {
    pieces.emplace_back(text.substr(start, at - start));
  }
  // Runs even when nothing is left: "a," split at "," gives "a" and "", and an empty text gives
  // one empty piece.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::int64_t TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // 922337203685477580 may still take a 7, while an 8 saturates. Negative text stops at
    // -INT64_MAX, so the negation cannot overflow.
    if (value > (INT64_MAX - digit) / 10) {  // saturate rather than overflow
      value = INT64_MAX;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // The result points into the caller's text, which must outlive it.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Bytes of multi-byte characters lie outside A to Z and pass unchanged.
static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
static char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

}  // namespace floravin
