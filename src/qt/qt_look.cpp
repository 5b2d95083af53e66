/*
 * Supplies the program's icon and style sheet. The icon is decoded from bytes in memory, while the
 * skin goes through a file in the given folder, so an edited copy there is what takes effect.
 */
#include "qt/qt_look.h"

#include <QApplication>
#include <QPixmap>
#include <fstream>
#include <iterator>

#include "program/carried_files.h"
#include "program/data_folder.h"
#include "program/skin.h"
#include "resources/carried_data.h"

namespace floravin {

QIcon ProgramIcon() {
  QPixmap pixmap;
  const std::string_view bytes = CarriedProgramIcon();
  pixmap.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                      static_cast<uint>(bytes.size()), "PNG");
  return QIcon(pixmap);
}

std::string ApplySkin(const std::filesystem::path& folder) {
  // Comes before the read, so a first run finds the file just written.
  WriteSkinFileIfAbsent(folder);
  const auto path = FileInFolder(folder, kSkinFileName);
  std::ifstream in(path, std::ios::binary);
  if (!in) return path.string() + ": cannot be read; the windows keep the plain look";
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const SkinSheet skin = ReadSkin(bytes);
  if (!skin.problem.empty()) {
    return path.string() + ": " + skin.problem + "; the windows keep the plain look";
  }
  // Reached only with a skin that was parsed without a problem; qApp requires an existing
  // QApplication.
  qApp->setStyleSheet(QString::fromStdString(skin.styleSheet));
  return {};
}

}  // namespace floravin
