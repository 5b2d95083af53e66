#pragma once

#include <filesystem>

#include "window/window_state.h"

// The banners at the top of the login window (显示_顶部Logo) and the main window
// (显示_顶部广告): carried pictures, written into the data folder and shown from there.
namespace floravin {

// The login window's banner step: writes both banner files (replacing what is there) and
// shows the login banner in loginWindow. Runs each time a login window is created.
void PrepareLoginBanner(const std::filesystem::path& folder, WindowState& loginWindow);

// Shows the main banner file in mainWindow (the carried picture when the file is unreadable).
void ShowMainBanner(const std::filesystem::path& folder, WindowState& mainWindow);

// The banner files in folder that the ripples are prepared from.
std::filesystem::path LoginBannerFile(const std::filesystem::path& folder);
std::filesystem::path MainBannerFile(const std::filesystem::path& folder);

}  // namespace floravin
