#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace floravin {

// An INI file held line by line, so that changing one key leaves every other line as it was.
// Sections are "[name]" lines, keys "key=value" lines; names are compared exactly (case
// matters). Blanks around keys and values are not part of them; a value written with blanks
// at its ends, or enclosed in double quotes, is stored in double quotes, which reading removes.
//
// Text is UTF-8. A file that is not UTF-8 throughout (one written by the Windows program, in
// GBK) is read line by line: a line that is UTF-8 stays as it is, any other line is read as
// GBK. Writing produces UTF-8, except that a line that is neither UTF-8 nor clean GBK
// (damage, binary) keeps its bytes untouched.
class IniDocument {
 public:
  static IniDocument FromBytes(std::string_view bytes);

  // The value of the first such key in the first section of that name holding it.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string Value(std::string_view section, std::string_view key,
                    std::string_view fallback) const;
  // Every key line of every section of that name, as (key, value), in file order.
  std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

  // Sets a key: changes its first line, or adds it at the end of the section, or adds the
  // section at the end of the document. False (and no change) when the section, key or value
  // cannot be stored in an INI file: line breaks or NUL anywhere, an empty key or section, a
  // key with "=" or blanks at its ends or one that would read as a section or comment, or a
  // section name with "]".
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  // Removes every line of the key in every section of that name (the section lines stay);
  // true when there was one.
  bool Remove(std::string_view section, std::string_view key);

  // The document as file bytes.
  std::string ToBytes() const;

  static bool IsStorableName(std::string_view name);
  static bool IsStorableValue(std::string_view value);
  // Whether Set would take section, key and value.
  static bool CanStore(std::string_view section, std::string_view key, std::string_view value);

 private:
  struct Line {
    std::string raw;     // the bytes as read, without the line break
    std::string text;    // the line as UTF-8
    std::string ending;  // "\r\n", "\n", or "" for a last line without a break
    bool keepRaw = false;
  };

  std::string LineEnding() const;

  std::string bom_;
  std::vector<Line> lines_;
};

}  // namespace floravin
