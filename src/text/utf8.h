#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Decoding and repairing UTF-8, for text that arrives from outside and may be broken.
namespace floravin {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes the character that starts at bytes[pos] and moves pos past it. A byte that does
// not begin a well-formed sequence (stray continuation byte, truncated or overlong
// sequence, surrogate, value above U+10FFFF) yields U+FFFD and pos moves by that one byte.
// pos must be below bytes.size().
char32_t DecodeUtf8(std::string_view bytes, std::size_t& pos);

// True when the bytes are well-formed UTF-8: DecodeUtf8 finds no broken byte in them.
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of a character; surrogates and values above U+10FFFF become U+FFFD.
void AppendUtf8(std::string& out, char32_t character);

// The bytes unchanged when they are well-formed UTF-8, otherwise every broken byte
// replaced by U+FFFD.
std::string MakeValidUtf8(std::string_view bytes);

// How many characters of a server's text (a refusal's "resultstr", ...) a log line takes.
inline constexpr std::size_t kLogTextCharacters = 500;

// Text from outside made fit for a log line: every broken byte, control character (C0 with
// tab and line ends, DEL, C1) and escape sequence (ESC or CSI with its parameters, or a
// terminal string up to BEL or ST) becomes one U+FFFD, so that the line can neither drive a
// terminal nor break in two; past maxCharacters the rest is cut off and "…" ends the text.
// keepLineBreaks lets "\r\n" pairs through (a message of the program's own with two rows).
std::string LogSafeText(std::string_view text, std::size_t maxCharacters = kLogTextCharacters,
                        bool keepLineBreaks = false);

}  // namespace floravin
