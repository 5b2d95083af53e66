/*
 * Puts the banner pictures into the two windows' states and points the ripple effects at the same
 * files in the data folder.
 */
#include "app/banners.h"

#include "app/carried_files.h"
#include "app/data_folder.h"
#include "gui/ripple_banner.h"
#include "login/login_window_layout.h"
#include "resources/carried_data.h"
#include "ui/main_window_layout.h"

namespace floravin {

void PrepareLoginBanner(const std::filesystem::path& folder, WindowState& loginWindow) {
  // Must come before the read below, which then finds the fresh file; if it cannot be opened, the
  // carried bytes are shown instead.
  WriteBannerFiles(folder);
  loginWindow.SetPicture(kLoginBanner,
                         ReadFolderFile(folder, kLoginBannerFileName, CarriedLoginBanner()));
}

// Writes nothing itself: the main banner's file comes from PrepareLoginBanner.
void ShowMainBanner(const std::filesystem::path& folder, WindowState& mainWindow) {
  mainWindow.SetPicture(kMainBanner,
                        ReadFolderFile(folder, kMainBannerFileName, CarriedMainBanner()));
}

void PrepareLoginRipple(const std::filesystem::path& folder, RippleBanner& banner) {
  banner.Prepare(FileInFolder(folder, kLoginBannerFileName));
}

void PrepareMainRipple(const std::filesystem::path& folder, RippleBanner& banner) {
  banner.Prepare(FileInFolder(folder, kMainBannerFileName));
}

}  // namespace floravin
