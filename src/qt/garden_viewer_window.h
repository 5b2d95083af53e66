#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "handlers/garden_viewer_page.h"

class QWebEngineProfile;
class QWebEngineView;

namespace floravin {

// The garden viewer's window (in the viewer's own process): the web view 显示_我的农场
// filling the whole client area, whatever size the user gives the window. A page that cannot
// be loaded leaves the view blank and is reported through pageFailed; a page drawn through
// pageLoaded (each with the page's address).
class GardenViewerWindow : public QWidget {
  Q_OBJECT
 public:
  using PageReport = std::function<void(const std::string& address)>;
  GardenViewerWindow(QWebEngineProfile& profile, PageReport pageLoaded, PageReport pageFailed,
                     QWidget* parent = nullptr);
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

// The viewer process's side of the channel: takes the program's messages (ViewerMessage)
// and keeps one window. The first load opens the window on the page; a later load (a new
// login) puts a fresh window in the old one's place, shown as it was (minimised or not),
// whose page loads with the new cookies; raise shows the window again. Every message back
// goes through reply as a whole line (ViewerLine).
//
// The windows share one named web profile that keeps nothing of the login on disk (no
// persistent cookies, no HTTP cache); its other storage lives in the folder the program
// names. GUI thread only.
class GardenViewerSession : public QObject {
  Q_OBJECT
 public:
  explicit GardenViewerSession(std::function<void(const std::string& line)> reply,
                               QObject* parent = nullptr);
  ~GardenViewerSession() override;

  void Take(const ViewerMessage& message);
  // The window while one exists.
  GardenViewerWindow* Window() const { return window_; }

 private:
  QWebEngineProfile& Profile();
  void Load(const GardenPage& page);
  void Raise();

  std::function<void(const std::string&)> reply_;
  ViewerLoad next_;
  QWebEngineProfile* profile_ = nullptr;
  QPointer<GardenViewerWindow> window_;
};

}  // namespace floravin
