#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The files the program carries inside itself and writes into its data folder before the
// code that needs them runs.
namespace floravin {

// The skin (a style sheet of ours, see app/skin.h): written only when missing, so a user's
// own skin survives.
inline constexpr std::string_view kSkinFileName = "SkinH.She";
// The login window's banner, 374 x 100, and the main window's, 694 x 60: 24-bit BMP files,
// rewritten each time the login window is created.
inline constexpr std::string_view kLoginBannerFileName = "启动Logo.Bmp";
inline constexpr std::string_view kMainBannerFileName = "主体Logo.Bmp";

enum class SkinFileOutcome { kKept, kWritten, kFailed };

// Writes the carried skin as kSkinFileName in folder unless a file (or anything else) of
// that name is there already.
SkinFileOutcome WriteSkinFileIfAbsent(const std::filesystem::path& folder);

// Writes both banners, replacing any files of those names. False when either failed.
bool WriteBannerFiles(const std::filesystem::path& folder);

// The bytes of a file in folder; fallback when it cannot be read (so a banner still shows
// when the folder is read-only).
std::string ReadFolderFile(const std::filesystem::path& folder, std::string_view name,
                           std::string_view fallback);

}  // namespace floravin
