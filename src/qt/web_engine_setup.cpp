#include "qt/web_engine_setup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>
#include <unistd.h>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>

namespace floravin {

void PrepareWebEngine() {
  // WebEngine describes its OpenGL set-up on standard error each time it starts (some 25
  // lines), which is kept for what a user must read. QT_LOGGING_RULES can bring it back.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
}

}  // namespace floravin
