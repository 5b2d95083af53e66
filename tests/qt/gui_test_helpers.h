#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <string>
#include <vector>

#include "base/shell_opener.h"

namespace floravin::testing {

// Runs the GUI event loop until done() holds or timeoutMs pass; returns done().
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// Lets every queued redraw happen.
inline void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

class RecordingShell final : public ShellOpener {
 public:
  bool OpenWithShell(const std::string& target, const std::string&, int) override {
    opened.push_back(target);
    return true;
  }
  std::vector<std::string> opened;
};

}  // namespace floravin::testing
