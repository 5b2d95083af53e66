/*
 * Holds an INI file as a list of lines and edits single lines, so comments, blank lines, order and
 * line endings survive a load and save. FromBytes splits the bytes and brings each line to UTF-8,
 * and ToBytes joins them again. Lookups and edits walk the lines with a flag that each section
 * header sets or clears, so a section split into several blocks is searched in all of them.
 * Section and key names are compared exactly, case included.
 */
#include "settings/ini_document.h"

#include "text/gbk.h"
#include "text/text_ops.h"
#include "text/utf8.h"

namespace floravin {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsComment(std::string_view trimmed) {
  return !trimmed.empty() && (trimmed.front() == ';' || trimmed.front() == '#');
}

// The section name of a "[name]" line, if the line is one.
std::optional<std::string_view> SectionOf(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() != '[') return std::nullopt;
  // Text after the first ']' is ignored. A '[' line without ']' is neither a header nor a key, so
  // it is carried along untouched and the current section goes on.
  const auto close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(t.substr(1, close - 1));
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

// The first '=' splits the line, so "a = b=c" gives key "a" and value "b=c". The views point into
// text and last only as long as it does.
std::optional<KeyLine> KeyOf(std::string_view text) {
  const std::string_view t = TrimBlanks(text);
  if (t.empty() || t.front() == '[' || IsComment(t)) return std::nullopt;
  const auto equals = t.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{TrimBlanks(t.substr(0, equals)), TrimBlanks(t.substr(equals + 1))};
}

// Takes off one pair of quotes and knows no escapes; a lone quote character stays as it is.
std::string DecodeValue(std::string_view stored) {
  if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
    stored = stored.substr(1, stored.size() - 2);
  return std::string(stored);
}

// Quotes go around values that reading would otherwise alter: blanks at the ends would be trimmed,
// and an outer pair of quotes would be stripped. The value "x" with its quotes is stored as ""x""
// and reads back as "x".
std::string EncodeValue(std::string_view value) {
  const bool blankEnds = !value.empty() && (TrimBlanks(value).size() != value.size());
  const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
  if (blankEnds || quoted) return "\"" + std::string(value) + "\"";
  return std::string(value);
}

bool HasLineBreakOrNul(std::string_view s) {
  // The explicit length 3 keeps the NUL in the search set; as a plain C string it would end there.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

// Accepts just the names KeyOf would give back unchanged: '=' would split the name early, and a
// leading '[', ';' or '#' would turn the line into something else.
bool IniDocument::IsStorableName(std::string_view name) {
  return !name.empty() && !HasLineBreakOrNul(name) && TrimBlanks(name).size() == name.size() &&
         name.find('=') == std::string_view::npos && name.front() != '[' && !IsComment(name);
}

bool IniDocument::IsStorableValue(std::string_view value) { return !HasLineBreakOrNul(value); }

// A ']' in the section name would end the header early, and outer blanks would be trimmed on
// reading, so the section would not be found again.
bool IniDocument::CanStore(std::string_view section, std::string_view key,
                           std::string_view value) {
  return IsStorableName(key) && IsStorableValue(value) && !section.empty() &&
         !HasLineBreakOrNul(section) && section.find(']') == std::string_view::npos &&
         TrimBlanks(section).size() == section.size();
}

IniDocument IniDocument::FromBytes(std::string_view bytes) {
  IniDocument doc;
  if (bytes.starts_with(kUtf8Bom)) {
    doc.bom_ = kUtf8Bom;
    bytes.remove_prefix(kUtf8Bom.size());
  }
  // When the whole input is valid UTF-8, the check per line is skipped. Otherwise each line is
  // judged alone, so one GBK line does not cause its UTF-8 neighbours to be decoded as GBK.
  const bool allUtf8 = IsValidUtf8(bytes);
  while (!bytes.empty()) {
    Line line;
    const auto newline = bytes.find('\n');
    std::string_view raw = bytes.substr(0, newline);
    // A last line without a newline keeps an empty ending, so saving does not add one.
    if (newline == std::string_view::npos) {
      bytes = {};
    } else {
      bytes.remove_prefix(newline + 1);
      line.ending = "\n";
      if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
        line.ending = "\r\n";
      }
    }
    line.raw = raw;
    if (allUtf8 || IsValidUtf8(raw)) {
      line.text = raw;
    } else {
      line.text = GbkToUtf8(raw);
      // If encoding the decoded text again does not give the same bytes, the decoding lost
      // something, and ToBytes must write the original bytes.
      line.keepRaw = Utf8ToGbk(line.text) != raw;
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

std::optional<std::string> IniDocument::Find(std::string_view section, std::string_view key) const {
  bool inSection = false;
  for (const auto& line : lines_) {
    if (const auto name = SectionOf(line.text)) {
      inSection = *name == section;
    } else if (inSection) {
      const auto kv = KeyOf(line.text);
      // The first match wins; Entries, in contrast, returns repeated keys too, in file order.
      if (kv && kv->key == key) return DecodeValue(kv->value);
    }
  }
  return std::nullopt;
}

std::string IniDocument::Value(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  auto value = Find(section, key);
  return value ? std::move(*value) : std::string(fallback);
}

std::vector<std::pair<std::string, std::string>> IniDocument::Entries(
    std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> entries;
  bool inSection = false;
  for (const auto& line : lines_) {
    if (const auto name = SectionOf(line.text)) {
      inSection = *name == section;
    } else if (inSection) {
      if (const auto kv = KeyOf(line.text))
        entries.emplace_back(std::string(kv->key), DecodeValue(kv->value));
    }
  }
  return entries;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
  bool inSection = false;
  std::vector<Line> kept;
  kept.reserve(lines_.size());
  for (Line& line : lines_) {
    if (const auto name = SectionOf(line.text)) {
      inSection = *name == section;
    } else if (inSection) {
      const auto kv = KeyOf(line.text);
      // Every line with this key is dropped, in all blocks of the section; otherwise a later
      // duplicate would surface in Find.
      if (kv && kv->key == key) continue;
    }
    kept.push_back(std::move(line));
  }
  // The lines were moved from, but lines_ still has its old length, so the comparison holds.
  const bool removed = kept.size() != lines_.size();
  lines_ = std::move(kept);
  return removed;
}

// The first line that has an ending decides for added lines, so a CR LF file stays uniform.
std::string IniDocument::LineEnding() const {
  for (const auto& line : lines_)
    if (!line.ending.empty()) return line.ending;
  return "\n";
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!CanStore(section, key, value)) return false;
  const std::string newText = std::string(key) + "=" + EncodeValue(value);
  const std::string ending = LineEnding();

  // Find the key's line, or else the place after the last non-blank line of the first block
  // of the section.
  enum { kBefore, kInFirstBlock, kAfter } block = kBefore;
  bool inSection = false;
  std::optional<std::size_t> insertAt;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    if (const auto name = SectionOf(line.text)) {
      inSection = *name == section;
      if (block == kInFirstBlock) block = kAfter;
      if (inSection && block == kBefore) {
        block = kInFirstBlock;
        insertAt = i + 1;
      }
      continue;
    }
    if (!inSection) continue;
    const auto kv = KeyOf(line.text);
    if (kv && kv->key == key) {
      line.text = newText;
      // Without resetting these, a line kept as raw bytes would be saved with its old content. The
      // line's ending stays.
      line.raw.clear();
      line.keepRaw = false;
      return true;
    }
    // Blank lines do not move the place: with "[a]", "x=1", "", "[b]" it goes from 1 to 2, and the
    // new key lands above the blank line.
    if (block == kInFirstBlock && !TrimBlanks(line.text).empty()) insertAt = i + 1;
  }

  std::vector<Line> added;
  // No header matched, so the section is new and its header goes to the end, ahead of the key.
  if (!insertAt) {
    insertAt = lines_.size();
    added.push_back(Line{{}, "[" + std::string(section) + "]", ending, false});
  }
  added.push_back(Line{{}, newText, ending, false});
  // Without an ending on the old last line, the first added line would be glued to it.
  if (*insertAt == lines_.size() && !lines_.empty() && lines_.back().ending.empty())
    lines_.back().ending = ending;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), added.begin(),
                added.end());
  return true;
}

std::string IniDocument::ToBytes() const {
  std::string out = bom_;
  for (const auto& line : lines_) {
    // Lines decoded from GBK are written as UTF-8 unless keepRaw holds them to their original
    // bytes.
    out += line.keepRaw ? line.raw : line.text;
    out += line.ending;
  }
  return out;
}

}  // namespace floravin
