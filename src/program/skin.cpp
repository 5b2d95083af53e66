/*
 * Expands a skin file into a plain style sheet in two passes over the same bytes. The first reads
 * the version line and the "@name = value" definitions up to a "---" line; the second copies the
 * rest and replaces each @name by its value. The first error ends the reading with a message and
 * an empty sheet.
 */
#include "program/skin.h"

#include <map>

#include "text/utf8.h"

namespace floravin {
namespace {

constexpr std::string_view kMark = ".SHE";
constexpr std::string_view kVersion = "1";

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '_' || c == '-';
}

// Also drops a carriage return at the end, so files with CR LF line ends read the same as those
// with LF.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

SkinSheet Problem(std::string text) { return SkinSheet{{}, std::move(text)}; }

}  // namespace

SkinSheet ReadSkin(std::string_view bytes) {
  if (!bytes.starts_with(kMark)) return Problem("not a skin file (it must begin with .SHE)");
  if (!IsValidUtf8(bytes)) return Problem("the skin file is not UTF-8 text");

  std::map<std::string, std::string, std::less<>> names;
  std::size_t pos = 0;
  int lineNumber = 0;
  bool sheetStarts = false;
  while (pos < bytes.size()) {
    const std::size_t end = bytes.find('\n', pos);
    const std::string_view line =
        Trim(bytes.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
    // A last line without a line break moves pos to the end, which stops the loop.
    pos = end == std::string_view::npos ? bytes.size() : end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      // Cutting off the mark is in range because the bytes were checked to begin with it, and Trim
      // removes none of its characters.
      const std::string_view version = Trim(line.substr(kMark.size()));
      if (version != kVersion) {
        return Problem("skin version \"" + std::string(version) + "\" is not known (want " +
                       std::string(kVersion) + ")");
      }
      continue;
    }
    if (line == "---") {
      sheetStarts = true;
      break;
    }
    if (line.empty() || line.front() == ';') continue;
    const std::size_t eq = line.find('=');
    const std::string_view name = eq == std::string_view::npos ? line : Trim(line.substr(0, eq));
    // A name needs at least one character after the @. Only the first = divides the line, so a
    // value may contain more of them.
    bool good = eq != std::string_view::npos && name.size() > 1 && name.front() == '@';
    for (std::size_t i = 1; good && i < name.size(); ++i) good = IsNameChar(name[i]);
    if (!good) {
      return Problem("line " + std::to_string(lineNumber) + ": expected \"@name = value\"");
    }
    // A name defined twice keeps its last value.
    names[std::string(name.substr(1))] = std::string(Trim(line.substr(eq + 1)));
  }
  if (!sheetStarts) return Problem("no \"---\" line before the style sheet");

  std::string sheet;
  const std::string_view body = bytes.substr(pos);
  sheet.reserve(body.size());
  for (std::size_t i = 0; i < body.size();) {
    if (body[i] != '@') {
      sheet += body[i++];
      continue;
    }
    // Takes the longest run of name characters, so @bg-dark looks up "bg-dark" even if "bg" is
    // defined. A lone @ gives an empty name, which cannot be defined and so is an error, as is a
    // CSS rule such as @media unless "media" is defined.
    std::size_t j = i + 1;
    while (j < body.size() && IsNameChar(body[j])) ++j;
    const std::string_view name = body.substr(i + 1, j - i - 1);
    auto found = names.find(name);
    if (found == names.end()) {
      return Problem("the style sheet uses @" + std::string(name) + ", which is not defined");
    }
    // The value is copied without being scanned again, so an @ inside it stays as it is and
    // definitions cannot refer to each other or loop.
    sheet += found->second;
    i = j;
  }
  return SkinSheet{std::move(sheet), {}};
}

}  // namespace floravin
