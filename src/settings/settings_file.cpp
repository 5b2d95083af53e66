#include "settings/settings_file.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <system_error>

namespace floravin {
namespace {

// One lock for every settings write of the process, so that two writers (the login window and
// the main window, or two threads) never lose each other's keys.
std::mutex& WriteMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

SettingsFile::SettingsFile(std::filesystem::path folder)
    : path_(std::move(folder) / std::string(kFileName)) {}

std::optional<std::string> SettingsFile::ReadBytes() const {
  std::error_code ec;
  const auto status = std::filesystem::status(path_, ec);
  if (status.type() == std::filesystem::file_type::not_found) return std::string();
  if (ec || status.type() != std::filesystem::file_type::regular) return std::nullopt;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

IniDocument SettingsFile::Load() const { return TryLoad().value_or(IniDocument()); }

std::optional<IniDocument> SettingsFile::TryLoad() const {
  const auto bytes = ReadBytes();
  if (!bytes) return std::nullopt;
  return IniDocument::FromBytes(*bytes);
}

std::optional<std::string> SettingsFile::Find(std::string_view section,
                                              std::string_view key) const {
  return Load().Find(section, key);
}

std::string SettingsFile::Read(std::string_view section, std::string_view key,
                               std::string_view fallback) const {
  return Load().Value(section, key, fallback);
}

bool SettingsFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard lock(WriteMutex());
  std::optional<IniDocument> doc = TryLoad();
  if (!doc || !doc->Set(section, key, value)) return false;
  std::error_code ec;
  std::filesystem::create_directories(path_.parent_path(), ec);
  return WriteFileAtomically(path_, doc->ToBytes(), fault_);
}

}  // namespace floravin
