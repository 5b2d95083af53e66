/*
 * Copies the skin and banners built into the program to the data folder, and reads files back from
 * it. An existing skin is kept, whereas banners are replaced on every call.
 */
#include "app/carried_files.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "resources/carried_data.h"
#include "settings/atomic_file.h"

namespace floravin {

namespace fs = std::filesystem;

namespace {

// Going through u8string makes the name count as UTF-8 whatever the locale.
fs::path InFolder(const fs::path& folder, std::string_view name) {
  return folder / fs::path(std::u8string(name.begin(), name.end()));
}

}  // namespace

SkinFileOutcome WriteSkinFileIfAbsent(const fs::path& folder) {
  const fs::path path = InFolder(folder, kSkinFileName);
  std::error_code ec;
  // symlink_status: a link of that name (even a dangling one) is the user's business.
  if (fs::exists(fs::symlink_status(path, ec))) return SkinFileOutcome::kKept;
  return WriteFileAtomically(path, CarriedSkin()) ? SkinFileOutcome::kWritten
                                                  : SkinFileOutcome::kFailed;
}

bool WriteBannerFiles(const fs::path& folder) {
  const bool login = WriteFileAtomically(InFolder(folder, kLoginBannerFileName),
                                         CarriedLoginBanner());
  // Tried even when the login banner failed, so one failure does not cost both files.
  const bool main = WriteFileAtomically(InFolder(folder, kMainBannerFileName),
                                        CarriedMainBanner());
  return login && main;
}

std::string ReadFolderFile(const fs::path& folder, std::string_view name,
                           std::string_view fallback) {
  std::ifstream in(InFolder(folder, name), std::ios::binary);
  if (!in) return std::string(fallback);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only an unopened file or a failed read gives the fallback; an empty file yields an empty
  // string.
  if (in.bad()) return std::string(fallback);
  return bytes;
}

}  // namespace floravin
