#include "gui/garden_viewer.h"

#include <QDateTime>
#include <QNetworkCookie>
#include <QResizeEvent>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "gui/program_font.h"
#include "gui/window_binder.h"
#include "ui/garden_viewer_page.h"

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

}  // namespace

GardenViewerWindow::GardenViewerWindow(QWebEngineProfile& profile, ActivityLog& log,
                                       QWidget* parent)
    : QWidget(parent), view_(new QWebEngineView(this)) {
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
  connect(view_, &QWebEngineView::loadFinished, this, [this, &log](bool ok) {
    if (!ok) log.LogActivity(GardenPageFailedMessage(view_->url().toString().toStdString()));
  });
}

void GardenViewerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(0, 0, event->size().width(), event->size().height());
}

GardenViewer::GardenViewer(ServiceAddresses addresses, std::filesystem::path storageFolder,
                           ActivityLog& log, QObject* parent)
    : QObject(parent),
      addresses_(std::move(addresses)),
      storageFolder_(std::move(storageFolder)),
      log_(log) {}

GardenViewer::~GardenViewer() {
  // Its page goes before the profile it uses.
  delete window_.data();
}

QWebEngineProfile& GardenViewer::Profile() {
  if (!profile_) {
    profile_ = new QWebEngineProfile(QStringLiteral("floravin"), this);
    const QString storage = QString::fromStdString((storageFolder_ / "QtWebEngine").string());
    profile_->setPersistentStoragePath(storage);
    profile_->setCachePath(storage);
    // The login lives as long as the program's own: nothing of it is written to disk.
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // A fresh viewer shows the garden as it is now.
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
  }
  return *profile_;
}

void GardenViewer::OpenGardenViewer() {
  if (window_) {
    window_->showNormal();
    window_->raise();
    window_->activateWindow();
    return;
  }
  QWebEngineProfile& profile = Profile();
  window_ = new GardenViewerWindow(profile, log_);
  const GardenPage page = GardenViewerStartPage(addresses_);
  // The login first: the page's first request must carry it.
  for (const Cookie& cookie : page.cookies) {
    profile.cookieStore()->setCookie(WebCookie(cookie), CookieOrigin(cookie));
  }
  window_->show();
  window_->View()->load(QUrl(Q(page.address)));
}

void GardenViewer::AttachTo(WindowBinder& mainWindow) {
  mainWindow.On(kEnterGardenButton, ControlEvent::Clicked,
                [this](const ControlInput&) { OpenGardenViewer(); });
}

}  // namespace floravin
