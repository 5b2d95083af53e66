#pragma once

#include <string>
#include <string_view>

// Rewriting an answer as pure ASCII before it is parsed: every character outside ASCII is
// written as a "\u" escape with four upper-case hex digits, and backslash escapes of the
// answer are rewritten the same way. The game's answers are read through this step, so
// their strings come out of the parser exactly the way the game expects them to.
namespace floravin {

// UTF-16 little-endian form of a UTF-8 text (low byte of each unit first), followed by one
// zero unit. Characters above U+FFFF become surrogate pairs; broken UTF-8 bytes U+FFFD.
std::string ToUtf16(std::string_view utf8);

// A byte as two upper-case hex digits, high half first: 0x0A -> "0A".
std::string HexByte(unsigned char byte);

// The escaped ASCII text of a UTF-16 form, unit by unit:
//  - an ASCII unit other than a backslash is copied;
//  - any other unit becomes "\u" + HexByte(high) + HexByte(low) (a character above
//    U+FFFF thus becomes its two surrogate escapes);
//  - a backslash is dropped and the unit after it decides: the letter u is written as "\u"
//    (an existing escape such as "\u4e2d" passes through unchanged), any other unit as its
//    own "\u" escape, so \" becomes \u0022, \\ becomes \u005C and \n becomes \u006E (the
//    letter n, not a line break).
// The output ends at the first zero unit; a backslash just before it is dropped. A
// trailing odd byte is ignored.
std::string EscapeNonAscii(std::string_view utf16);

// EscapeNonAscii(ToUtf16(text)): the text that ParseResponse hands to the parser.
std::string EscapeResponse(std::string_view text);

}  // namespace floravin
