#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/atomic_file.h"
#include "settings/ini_document.h"

namespace floravin {

// The settings file 配置信息.Ini in the program's data folder. Every read looks at the file
// afresh; every write changes one key and replaces the file atomically, so a crash or a full
// disk never leaves a half-written file. Writes from all threads of the process take turns.
// A missing file, section or key reads as absent; a file that cannot be read is never
// overwritten.
class SettingsFile {
 public:
  static constexpr std::string_view kFileName = "配置信息.Ini";

  // The file kFileName in folder (created with the first write if missing).
  explicit SettingsFile(std::filesystem::path folder);

  const std::filesystem::path& Path() const { return path_; }

  // The file's content; an empty document when the file is missing or unreadable.
  IniDocument Load() const;
  // The file's content (empty when the file is missing); nothing when the file is there but
  // cannot be read.
  std::optional<IniDocument> TryLoad() const;

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string Read(std::string_view section, std::string_view key, std::string_view fallback) const;

  // Writes one key (creating folder, file and section as needed) and leaves every other line
  // as it was. False when it could not be written; the file is then unchanged.
  bool Write(std::string_view section, std::string_view key, std::string_view value);

  // Makes writes fail at a chosen step (tests).
  void SetWriteFault(AtomicWriteFault fault) { fault_ = std::move(fault); }

 private:
  // The file's bytes: empty when the file does not exist, nothing when it cannot be read.
  std::optional<std::string> ReadBytes() const;

  std::filesystem::path path_;
  AtomicWriteFault fault_;
};

}  // namespace floravin
