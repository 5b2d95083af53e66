#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace floravin {

// Reads one environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// The program's data folder, where the settings file, the carried files and the local
// server's world live:
//  - the folder given with --home (made absolute against the current folder);
//  - else $XDG_DATA_HOME/floravin when XDG_DATA_HOME is set to an absolute path;
//  - else $HOME/.local/share/floravin (HOME from the environment, or the user database).
// Nothing when no home folder can be found at all.
std::optional<std::filesystem::path> ResolveDataFolder(
    const std::optional<std::string>& homeOption,
    const EnvironmentLookup& environment = ProcessEnvironment);

// The file called name (UTF-8) in folder.
std::filesystem::path FileInFolder(const std::filesystem::path& folder, std::string_view name);

// Creates the folder (and its parents) when missing. False with a reason in error when it
// cannot be created or is not a folder.
bool EnsureDataFolder(const std::filesystem::path& folder, std::string& error);

}  // namespace floravin
