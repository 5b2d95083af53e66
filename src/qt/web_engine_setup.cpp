#include "qt/web_engine_setup.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QtGlobal>
#include <unistd.h>

namespace floravin {

void PrepareWebEngine() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
}

}  // namespace floravin
