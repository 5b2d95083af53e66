/*
 * Decides where the data folder lies, makes sure it exists and builds the paths of files in it.
 * Resolving only computes a path and creates nothing, so EnsureDataFolder has to run before files
 * are written there. The environment comes in as a function, which lets a caller supply its own
 * variables.
 */
#include "program/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace floravin {
namespace {

constexpr const char* kFolderName = "floravin";

std::optional<std::string> UserDatabaseHome() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may give -1 when the system names no limit, hence the fixed size as a substitute.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with found still null means that the user has no entry, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || !*found->pw_dir) {
    return std::nullopt;
  }
  // Copied because pw_dir points into buffer, which goes away on return.
  return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

std::optional<std::filesystem::path> ResolveDataFolder(const std::optional<std::string>& homeOption,
                                                       const EnvironmentLookup& environment) {
  namespace fs = std::filesystem;
  // An empty --home counts as not given. The folder need not exist, and ".." is resolved in the
  // text alone: "/a/../b" becomes "/b".
  if (homeOption && !homeOption->empty()) {
    std::error_code ec;
    fs::path absolute = fs::absolute(fs::path(*homeOption), ec);
    return (ec ? fs::path(*homeOption) : absolute).lexically_normal();
  }
  // XDG base directories: a relative XDG_DATA_HOME is invalid and ignored.
  if (const auto xdg = environment("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    const fs::path base(*xdg);
    if (base.is_absolute()) return (base / kFolderName).lexically_normal();
  }
  std::optional<std::string> home = environment("HOME");
  // An empty HOME is treated like a missing one.
  if (!home || home->empty()) home = UserDatabaseHome();
  if (!home || home->empty()) return std::nullopt;
  return (fs::path(*home) / ".local" / "share" / kFolderName).lexically_normal();
}

std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view name) {
  return folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

bool EnsureDataFolder(const std::filesystem::path& folder, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return true;
  fs::create_directories(folder, ec);
  if (fs::is_directory(folder)) return true;
  error = "cannot create the data folder " + folder.string() +
          (ec ? ": " + ec.message() : std::string(": a file of that name is in the way"));
  return false;
}

}  // namespace floravin
