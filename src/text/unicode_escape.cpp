#include "text/unicode_escape.h"

#include <cstddef>

#include "text/utf8.h"

namespace floravin {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendUnit(std::string& out, char16_t unit) {
  out.push_back(static_cast<char>(unit & 0xFF));
  out.push_back(static_cast<char>(unit >> 8));
}

void AppendEscape(std::string& out, unsigned char high, unsigned char low) {
  const char escape[6] = {'\\',
                          'u',
                          kHexDigits[high >> 4],
                          kHexDigits[high & 0x0F],
                          kHexDigits[low >> 4],
                          kHexDigits[low & 0x0F]};
  out.append(escape, sizeof escape);
}

}  // namespace

std::string ToUtf16(std::string_view utf8) {
  std::string out;
  // A UTF-8 byte yields at most one unit, so two bytes for each plus the closing zero unit
  // suffice.
  out.reserve(utf8.size() * 2 + 2);
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const char32_t character = DecodeUtf8(utf8, pos);
    if (character < 0x10000) {
      AppendUnit(out, static_cast<char16_t>(character));
    } else {
      // U+1F600 leaves offset 0xF600: the upper bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      const char32_t offset = character - 0x10000;
      AppendUnit(out, static_cast<char16_t>(0xD800 + (offset >> 10)));
      AppendUnit(out, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
  }
  AppendUnit(out, 0);
  return out;
}

std::string HexByte(unsigned char byte) { return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]}; }

std::string EscapeNonAscii(std::string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  bool afterBackslash = false;
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const auto low = static_cast<unsigned char>(utf16[i]);
    const auto high = static_cast<unsigned char>(utf16[i + 1]);
    if (low == 0 && high == 0) break;
    if (!afterBackslash) {
      if (high == 0 && low == '\\') {
        afterBackslash = true;
      } else if (high == 0 && low < 0x80) {
        out.push_back(static_cast<char>(low));
      } else {
        AppendEscape(out, high, low);
      }
    } else {
      // Cleared before the unit is judged, so the second backslash of a pair is escaped and does
      // not start another escape.
      afterBackslash = false;
      if (high == 0 && low == 'u') {
        // The hex digits that follow are copied as plain ASCII in later rounds, unchecked and in
        // their own case.
        out.append("\\u");
      } else {
        AppendEscape(out, high, low);
      }
    }
  }
  return out;
}

// One pass over the UTF-8 text, unit by unit as EscapeNonAscii walks the UTF-16 form, without
// building that form: runs of plain ASCII are copied whole.
std::string EscapeResponse(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  bool afterBackslash = false;
  // One UTF-16 unit, as EscapeNonAscii treats it (never zero here).
  const auto unit = [&out, &afterBackslash](char16_t value) {
    const auto high = static_cast<unsigned char>(value >> 8);
    const auto low = static_cast<unsigned char>(value & 0xFF);
    if (afterBackslash) {
      afterBackslash = false;
      if (value == u'u') {
        out.append("\\u");
      } else {
        AppendEscape(out, high, low);
      }
    } else if (value == u'\\') {
      afterBackslash = true;
    } else if (value < 0x80) {
      out.push_back(static_cast<char>(value));
    } else {
      AppendEscape(out, high, low);
    }
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The unit after a backslash must go through the lambda, so no run is copied while one is
    // pending.
    if (!afterBackslash) {
      std::size_t end = pos;
      while (end < text.size()) {
        const auto byte = static_cast<unsigned char>(text[end]);
        if (byte == 0 || byte == '\\' || byte >= 0x80) break;
        ++end;
      }
      out.append(text, pos, end - pos);
      pos = end;
      if (pos == text.size()) break;
    }
    const char32_t character = DecodeUtf8(text, pos);
    // Only a real zero byte decodes to zero; the overlong form C0 80 comes back as U+FFFD.
    if (character == 0) break;  // the UTF-16 form ends at its first zero unit
    if (character < 0x10000) {
      unit(static_cast<char16_t>(character));
    } else {
      const char32_t offset = character - 0x10000;
      // After a backslash the first half clears the flag, and the second is then escaped as an
      // ordinary non-ASCII unit.
      unit(static_cast<char16_t>(0xD800 + (offset >> 10)));
      unit(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    }
  }
  return out;
}

}  // namespace floravin
