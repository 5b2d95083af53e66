/*
 * Turns the target into a URL, resolving relative paths against the current directory and
 * preferring a local file in doubtful cases, then passes it to the desktop.
 */
#include "qt/qt_shell_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace floravin {

bool QtShellOpener::OpenWithShell(const std::string& target, const std::string&, int) {
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(target), QDir::currentPath(),
                                       QUrl::AssumeLocalFile);
  return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace floravin
