#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Plain text operations on UTF-8 text, the way the program handles game data: exact,
// case-sensitive, no patterns. A UTF-8 search can never match inside a multi-byte
// character, so these are safe on Chinese text.
namespace floravin {

bool Contains(std::string_view text, std::string_view what);
// Every occurrence of what removed.
std::string RemoveAll(std::string_view text, std::string_view what);
std::string ReplaceAll(std::string_view text, std::string_view what, std::string_view with);
// Pieces between separators, empty pieces kept; an empty separator gives the whole text.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
// Whole-number value of a text: leading blanks skipped, an optional sign, then digits;
// a text without a number counts as 0; stops at the first other character.
std::int64_t TextToInt(std::string_view text);
// The text without the blanks (spaces and tabs) at its two ends.
std::string_view TrimBlanks(std::string_view text);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
std::string ToLowerAscii(std::string_view text);
std::string ToUpperAscii(std::string_view text);

}  // namespace floravin
