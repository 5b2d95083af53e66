/*
 * Moves the carried bytes between memory and the data folder. Skin and banners are both written
 * atomically but treated differently: a skin already there is kept, banners are replaced. Reading
 * takes a fallback, so callers get bytes without an error to handle.
 */
#include "program/carried_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "program/data_folder.h"
#include "resources/carried_data.h"
#include "settings/atomic_file.h"

namespace floravin {

namespace fs = std::filesystem;

SkinFileOutcome WriteSkinFileIfAbsent(const fs::path& folder) {
  const fs::path path = FileInFolder(folder, kSkinFileName);
  std::error_code ec;
  // symlink_status: a link of that name (even a dangling one) is the user's business.
  if (fs::exists(fs::symlink_status(path, ec))) return SkinFileOutcome::kKept;
  return WriteFileAtomically(path, CarriedSkin()) ? SkinFileOutcome::kWritten
                                                  : SkinFileOutcome::kFailed;
}

bool WriteBannerFiles(const fs::path& folder) {
  // Both writes are made before their results are joined, so a failed login banner does not keep
  // the main banner from being written.
  const bool login =
      WriteFileAtomically(FileInFolder(folder, kLoginBannerFileName), CarriedLoginBanner());
  const bool main =
      WriteFileAtomically(FileInFolder(folder, kMainBannerFileName), CarriedMainBanner());
  return login && main;
}

std::string ReadFolderFile(const fs::path& folder, std::string_view name,
                           std::string_view fallback) {
  std::ifstream in(FileInFolder(folder, name), std::ios::binary);
  if (!in) return std::string(fallback);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::string(fallback);
  return bytes;
}

}  // namespace floravin
