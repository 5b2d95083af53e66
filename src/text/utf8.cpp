/*
 * Decodes, checks, repairs and writes UTF-8, and makes text fit for a log. DecodeUtf8 is the base:
 * validation, repair and the log filter all step through text with it and rely on pos moving
 * forward at every call. Repair and the filter write each decoded character back through
 * AppendUtf8. The filter also hands terminal escape sequences to SkipEscapeSequence, which returns
 * the position where normal reading resumes.
 */
#include "text/utf8.h"

#include <algorithm>

namespace floravin {

// pos must be below bytes.size(). Success moves it past the whole character, a failure by one byte
// only, so a good character right behind a broken byte is still found.
char32_t DecodeUtf8(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length;
  char32_t value;
  // The smallest value that needs this length: C0 80 would decode to 0, below 0x80, and is
  // rejected as overlong.
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return kReplacementCharacter;
  }
  if (pos + length > bytes.size()) {
    ++pos;
    return kReplacementCharacter;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[pos + k]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacementCharacter;
    }
    // For E4 B8 AD, value goes 0x4, 0x138, 0x4E2D.
    value = (value << 6) | (next & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacementCharacter;
  }
  pos += length;
  return value;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    // A broken byte decodes as U+FFFD and moves one byte on; a U+FFFD that is written
    // in the text moves three.
    const std::size_t start = pos;
    if (DecodeUtf8(bytes, pos) == kReplacementCharacter && pos == start + 1) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t character) {
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    character = kReplacementCharacter;
  }
  if (character < 0x80) {
    out.push_back(static_cast<char>(character));
  } else if (character < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (character >> 6)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else if (character < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (character >> 12)));
    out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (character >> 18)));
    out.push_back(static_cast<char>(0x80 | ((character >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((character >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (character & 0x3F)));
  }
}

// E4 B8 41 becomes two replacement characters and "A": decoding fails at 41, then restarts at B8,
// which cannot lead a character.
std::string MakeValidUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  std::size_t pos = 0;
  while (pos < bytes.size()) AppendUtf8(out, DecodeUtf8(bytes, pos));
  return out;
}

namespace {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool IsStringIntroducer(char32_t c) {
  return c == 0x90 || c == 0x98 || c == 0x9D || c == 0x9E || c == 0x9F;  // DCS SOS OSC PM APC
}

// Where the escape sequence ends whose introducer (ESC, CSI or a string introducer) was
// decoded just before bytes[pos].
std::size_t SkipEscapeSequence(std::string_view bytes, std::size_t pos, char32_t introducer) {
  // Both lambdas take their position by value, so decoding leaves the outer pos alone. Past the
  // end peek gives 0, which matches no range or terminator tested below; advance needs a position
  // inside the text.
  const auto peek = [&](std::size_t at) {
    return at < bytes.size() ? DecodeUtf8(bytes, at) : char32_t{0};
  };
  const auto advance = [&](std::size_t at) {
    DecodeUtf8(bytes, at);
    return at;
  };
  const auto in = [](char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; };
  if (introducer == kEscape) {
    if (pos >= bytes.size()) return pos;
    const char32_t c = peek(pos);
    if (c == '[') {
      // ESC [ is the two-character form of CSI, so it continues in the CSI branch below.
      introducer = 0x9B;
    } else if (c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X') {
      // 0x9D stands for all the string types here, since the loop at the end treats them alike.
      introducer = 0x9D;
    } else if (in(c, 0x20, 0x2F)) {
      // Intermediate bytes, then one final byte.
      while (pos < bytes.size() && in(peek(pos), 0x20, 0x2F)) pos = advance(pos);
      if (pos < bytes.size() && in(peek(pos), 0x30, 0x7E)) pos = advance(pos);
      return pos;
    } else if (in(c, 0x30, 0x7E)) {
      return advance(pos);  // ESC and one more character
    } else {
      return pos;  // a lone ESC
    }
    pos = advance(pos);
  }
  if (introducer == 0x9B) {
    // Parameter bytes, intermediate bytes, one final byte.
    while (pos < bytes.size() && in(peek(pos), 0x30, 0x3F)) pos = advance(pos);
    while (pos < bytes.size() && in(peek(pos), 0x20, 0x2F)) pos = advance(pos);
    // A character that does not fit is left unread, so the caller handles it as ordinary text.
    if (pos < bytes.size() && in(peek(pos), 0x40, 0x7E)) pos = advance(pos);
    return pos;
  }
  // A terminal string runs to BEL or ST (ESC \ or U+009C), which end it.
  while (pos < bytes.size()) {
    const char32_t c = peek(pos);
    pos = advance(pos);
    // Without a terminator the loop swallows the rest of the text. An ESC not followed by a
    // backslash counts as part of the string.
    if (c == kBell || c == 0x9C) break;
    if (c == kEscape && peek(pos) == '\\') {
      pos = advance(pos);
      break;
    }
  }
  return pos;
}

}  // namespace

std::string LogSafeText(std::string_view text, std::size_t maxCharacters, bool keepLineBreaks) {
  std::string out;
  out.reserve(std::min(text.size(), maxCharacters * 4 + 3));
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // Tested only while input is left, so a text of exactly maxCharacters plain characters gets no
    // ellipsis.
    if (characters == maxCharacters) {
      out += "\u2026";
      break;
    }
    // Only the exact pair passes; a lone CR or LF falls through and becomes U+FFFD like other
    // controls.
    if (keepLineBreaks && text.substr(pos, 2) == "\r\n") {
      out += "\r\n";
      pos += 2;
      characters += 2;
      continue;
    }
    char32_t c = DecodeUtf8(text, pos);
    if (c == kEscape || c == 0x9B || IsStringIntroducer(c)) {
      pos = SkipEscapeSequence(text, pos, c);
      // The whole sequence collapses to one mark: ESC [31m before "red" yields U+FFFD and "red",
      // counted as four characters.
      c = kReplacementCharacter;
    } else if (IsControl(c)) {
      c = kReplacementCharacter;
    }
    AppendUtf8(out, c);
    ++characters;
  }
  return out;
}

}  // namespace floravin
