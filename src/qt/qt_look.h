#pragma once

#include <QIcon>
#include <filesystem>
#include <string>

namespace floravin {

// The program's icon (windows and tray), from the carried picture.
QIcon ProgramIcon();

// Writes the carried skin into folder when no skin file is there, then reads the folder's
// skin file and makes it the application's style sheet. Call before the first window is
// created. A skin file that cannot be read or understood leaves the plain look; the reason
// is returned (empty when the skin is in use) for the caller to report.
std::string ApplySkin(const std::filesystem::path& folder);

}  // namespace floravin
