#pragma once

#include <QObject>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "base/service_addresses.h"
#include "handlers/garden_viewer_page.h"
#include "log/activity_log.h"

class QSocketNotifier;
class QTimer;

namespace floravin {

class WindowBinder;

// OpenGardenViewer, the handler of 功能_进入农场: the garden viewer as a process of its own
// (floravin-viewer, beside this program), one at a time. The first press starts a viewer
// and hands it, over its channel (garden_viewer_page.h), the start page
// (GardenViewerStartPage) with the login cookies of the client's jar; later presses raise
// its window; once its window is closed the process ends and the next press starts a fresh
// one. A viewer that ends on its own (a crash) is one log line. This process links no web
// engine; nothing here waits for the viewer.
//
// GUI thread only; the log must outlive the viewer.
class GardenViewer : public QObject {
  Q_OBJECT
 public:
  GardenViewer(ServiceAddresses addresses, std::filesystem::path storageFolder, ActivityLog& log,
               QObject* parent = nullptr);
  // Closes the channel (the viewer ends with it) and waits a moment for the process.
  ~GardenViewer() override;

  void OpenGardenViewer();
  // After a new login: an open viewer loads its page anew with the new login's cookies, in
  // its window as it is. Without an open viewer nothing happens; the next one takes the new
  // login anyway.
  void SignedInAgain();
  // Has 功能_进入农场 of the main window open the viewer.
  void AttachTo(WindowBinder& mainWindow);

  // The viewer's process while one runs, else -1.
  pid_t ViewerProcess() const { return pid_; }
  // Another viewer program than floravin-viewer beside this one (tests).
  void SetViewerProgram(std::filesystem::path program) { program_ = std::move(program); }
  // Called with every message the viewer sends (tests, measurements).
  void OnMessage(std::function<void(const ViewerMessage&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  bool Start();
  void Send(const std::string& bytes);
  void ReadChannel();
  void CloseChannel();
  void Reap();

  ServiceAddresses addresses_;
  std::filesystem::path storageFolder_;
  ActivityLog& log_;
  std::filesystem::path program_;
  std::function<void(const ViewerMessage&)> observer_;
  pid_t pid_ = -1;
  int channel_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  ViewerMessageReader reader_;
  // Viewers whose channel has closed, not yet waited for.
  std::vector<pid_t> ending_;
  QTimer* reaper_ = nullptr;
};

}  // namespace floravin
