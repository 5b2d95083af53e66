#pragma once

#include <QPointer>
#include <QWidget>
#include <filesystem>

#include "base/service_addresses.h"
#include "log/activity_log.h"
#include "handlers/garden_viewer_page.h"

class QWebEngineProfile;
class QWebEngineView;

namespace floravin {

class WindowBinder;

// The garden viewer's window: the web view 显示_我的农场 filling the whole client area,
// whatever size the user gives the window. Closing it ends it (the next viewer is a fresh
// one). A page that cannot be loaded leaves the view blank and writes one log line.
class GardenViewerWindow : public QWidget {
  Q_OBJECT
 public:
  GardenViewerWindow(QWebEngineProfile& profile, ActivityLog& log, QWidget* parent = nullptr);
  QWebEngineView* View() const { return view_; }

  // Puts page's cookies into the profile's cookie store and loads page's address once the
  // store has taken them all (the store works on a thread of its own, so a load started at
  // once could go out without them). Should the store not take them within a few seconds,
  // the page loads without them in the store and once more when they are in. The start
  // page's request carries the login as a Cookie header besides, and asks past the cache.
  // Returns at once.
  void Open(const GardenPage& page);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Load();

  QWebEngineProfile& profile_;
  QWebEngineView* view_;
  QString address_;
  QByteArray cookieHeader_;  // the login as a Cookie header
  int loads_ = 0;  // of the start page
};

// OpenGardenViewer, the handler of 功能_进入农场: one viewer window at a time. The first
// press opens a viewer that loads the start page (GardenViewerStartPage) after the login
// cookies of the client's jar have gone into the viewer's cookie store; later presses show
// that window again; after a close the next press opens a fresh viewer that loads the start
// page again. The web engine runs in processes of its own: nothing here waits for a page.
//
// The viewers share one named web profile that keeps nothing of the login on disk (no
// persistent cookies, no HTTP cache); its other storage lives in storageFolder. GUI thread
// only; the log must outlive the viewer.
class GardenViewer : public QObject {
  Q_OBJECT
 public:
  GardenViewer(ServiceAddresses addresses, std::filesystem::path storageFolder, ActivityLog& log,
               QObject* parent = nullptr);
  ~GardenViewer() override;

  void OpenGardenViewer();
  // After a new login: an open viewer is replaced by a fresh one in its place (shown as it
  // was, minimised or not), whose page loads with the new login's cookies. Without an open
  // viewer nothing happens; the next one takes the new login anyway.
  void SignedInAgain();
  // Has 功能_进入农场 of the main window open the viewer.
  void AttachTo(WindowBinder& mainWindow);

  // The viewer window while one exists.
  GardenViewerWindow* Window() const { return window_; }

 private:
  QWebEngineProfile& Profile();

  ServiceAddresses addresses_;
  std::filesystem::path storageFolder_;
  ActivityLog& log_;
  QWebEngineProfile* profile_ = nullptr;
  QPointer<GardenViewerWindow> window_;
};

}  // namespace floravin
