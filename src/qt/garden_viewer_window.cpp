#include "qt/garden_viewer_window.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QResizeEvent>
#include <QTimer>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <filesystem>
#include <memory>
#include <vector>

#include "qt/program_font.h"

namespace floravin {
namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray Bytes(const std::string& text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A cookie of the client's jar as the web engine takes it: a cookie for its host alone has
// no domain (the origin gives the host), one for a whole domain the domain with a dot.
QNetworkCookie WebCookie(const Cookie& cookie) {
  QNetworkCookie web(Bytes(cookie.name), Bytes(cookie.value));
  if (cookie.includeSubdomains) web.setDomain(Q("." + cookie.domain));
  web.setPath(Q(cookie.path));
  web.setSecure(cookie.secure);
  web.setHttpOnly(cookie.httpOnly);
  if (cookie.expires != 0) web.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires));
  return web;
}

QUrl CookieOrigin(const Cookie& cookie) {
  return QUrl(Q((cookie.secure ? "https://" : "http://") + cookie.domain + "/"));
}

// How long a viewer waits for the cookie store before it loads the page without its word.
constexpr int kCookieWaitMs = 3000;

}  // namespace

GardenViewerWindow::GardenViewerWindow(QWebEngineProfile& profile, PageReport pageLoaded,
                                       PageReport pageFailed, QWidget* parent)
    : QWidget(parent), profile_(profile), view_(new QWebEngineView(this)) {
  setObjectName(Q(kGardenViewerName));
  setWindowTitle(Q(kGardenViewerTitle));
  setFont(ProgramFont());
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kGardenViewWidth, kGardenViewHeight);
  move(kGardenViewerOuter.left, kGardenViewerOuter.top);

  view_->setObjectName(Q(kGardenView));
  auto* page = new QWebEnginePage(&profile, view_);
  // A page that cannot be loaded leaves the view blank instead of the engine's error page.
  page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  view_->setPage(page);
  view_->setGeometry(rect());
  connect(page, &QWebEnginePage::loadingChanged, this,
          [pageLoaded = std::move(pageLoaded),
           pageFailed = std::move(pageFailed)](const QWebEngineLoadingInfo& info) {
            const std::string address = info.url().toString().toStdString();
            if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && pageFailed) {
              pageFailed(address);
            } else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && pageLoaded) {
              pageLoaded(address);
            }
          });
}

void GardenViewerWindow::Open(const GardenPage& page) {
  address_ = Q(page.address);
  for (const Cookie& cookie : page.cookies) {
    if (!cookieHeader_.isEmpty()) cookieHeader_ += "; ";
    cookieHeader_ += Bytes(cookie.name + "=" + cookie.value);
  }
  if (page.cookies.empty()) {
    Load();
    return;
  }
  // The store takes cookies on a thread of its own: the page loads once it has them all.
  // Should they not be in within a few seconds (a web engine slow to start), the page loads
  // all the same and loads again the moment they are in.
  QWebEngineCookieStore* store = profile_.cookieStore();
  auto waiting = std::make_shared<std::vector<QNetworkCookie>>();
  for (const Cookie& cookie : page.cookies) waiting->push_back(WebCookie(cookie));
  connect(store, &QWebEngineCookieStore::cookieAdded, this,
          [this, waiting](const QNetworkCookie& added) {
            const bool wanted = std::erase_if(*waiting, [&added](const QNetworkCookie& cookie) {
              return cookie.name() == added.name() && cookie.value() == added.value();
            }) > 0;
            // The first load, or the second when the first went out without them.
            if (wanted && waiting->empty() && loads_ <= 1) Load();
          });
  QTimer::singleShot(kCookieWaitMs, this, [this] {
    if (loads_ == 0) Load();
  });
  for (const Cookie& cookie : page.cookies) store->setCookie(WebCookie(cookie), CookieOrigin(cookie));
}

void GardenViewerWindow::Load() {
  ++loads_;
  // The login goes with the start page's request itself too, in case the store is late; and
  // the page comes from the server, never from the memory cache of an earlier viewer.
  QWebEngineHttpRequest request{QUrl(address_)};
  if (!cookieHeader_.isEmpty()) request.setHeader("Cookie", cookieHeader_);
  request.setHeader("Cache-Control", "no-cache");
  view_->load(request);
}

void GardenViewerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(0, 0, event->size().width(), event->size().height());
}

GardenViewerSession::GardenViewerSession(std::function<void(const std::string&)> reply,
                                         QObject* parent)
    : QObject(parent), reply_(std::move(reply)) {}

GardenViewerSession::~GardenViewerSession() {
  // Its page goes before the profile it uses.
  delete window_.data();
}

QWebEngineProfile& GardenViewerSession::Profile() {
  if (!profile_) {
    // Every setting here is made before the profile has a page: each change restarts the
    // profile's network side, which drops whatever is loading and every cookie in its store.
    profile_ = new QWebEngineProfile(QStringLiteral("floravin"), this);
    if (!next_.folder.empty()) {
      const QString storage =
          QString::fromStdString((std::filesystem::path(next_.folder) / "QtWebEngine").string());
      profile_->setPersistentStoragePath(storage);
      profile_->setCachePath(storage);
    }
    // The login lives as long as the program's own: nothing of it is written to disk.
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Held in memory only. Not NoCache: the web engine then clears the cache in the
    // background and, once done, restarts the network side once more, at a moment of its
    // own choosing, taking the start page's load and the login cookies with it. (A fresh
    // viewer still shows the garden as it is now: its start page is asked for without the
    // cache, and the local server marks its answers not to be stored.)
    profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  }
  return *profile_;
}

void GardenViewerSession::Take(const ViewerMessage& message) {
  if (message.kind == "raise") {
    Raise();
  } else if (next_.Take(message)) {
    Load(next_.page);
  }
}

void GardenViewerSession::Raise() {
  if (window_) {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
  }
  reply_(ViewerLine("raised"));
}

void GardenViewerSession::Load(const GardenPage& page) {
  const auto report = [this](const char* kind) {
    return [this, kind](const std::string& address) { reply_(ViewerLine(kind, {address})); };
  };
  // The fresh window is on screen before the old one goes, so that the viewer never has no
  // window (which would end it).
  QPointer<GardenViewerWindow> old = window_;
  window_ = new GardenViewerWindow(Profile(), report("loaded"), report("failed"));
  if (old) {
    window_->setGeometry(old->geometry());
    if (old->isMinimized()) {
      window_->showMinimized();
    } else {
      window_->show();
    }
    delete old.data();
  } else {
    window_->show();
  }
  reply_(ViewerLine("shown"));
  window_->Open(page);
}

}  // namespace floravin
