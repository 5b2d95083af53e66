/*
 * Routes the carried pictures through the data folder into the windows. The login step writes both
 * banner files, so ShowMainBanner and the two path functions find fresh files only after it has
 * run.
 */
#include "program/banners.h"

#include "program/carried_files.h"
#include "program/data_folder.h"
#include "window/login_window_layout.h"
#include "resources/carried_data.h"
#include "window/main_window_layout.h"

namespace floravin {

void PrepareLoginBanner(const std::filesystem::path& folder, WindowState& loginWindow) {
  // The result is not checked: the read below has the carried picture to fall back on.
  WriteBannerFiles(folder);
  loginWindow.SetPicture(kLoginBanner,
                         ReadFolderFile(folder, kLoginBannerFileName, CarriedLoginBanner()));
}

void ShowMainBanner(const std::filesystem::path& folder, WindowState& mainWindow) {
  mainWindow.SetPicture(kMainBanner,
                        ReadFolderFile(folder, kMainBannerFileName, CarriedMainBanner()));
}

std::filesystem::path LoginBannerFile(const std::filesystem::path& folder) {
  return FileInFolder(folder, kLoginBannerFileName);
}

std::filesystem::path MainBannerFile(const std::filesystem::path& folder) {
  return FileInFolder(folder, kMainBannerFileName);
}

}  // namespace floravin
