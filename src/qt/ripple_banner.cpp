#include "qt/ripple_banner.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include "graphics/banner_ripple.h"

namespace floravin {

RippleBanner::RippleBanner(PictureBox* banner, std::string_view timerName, int periodMs,
                           QObject* parent)
    : QObject(parent), banner_(banner) {
  timer_.setObjectName(QString::fromUtf8(timerName.data(), static_cast<qsizetype>(timerName.size())));
  timer_.setInterval(periodMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!RippleFrame(engine_, *this)) timer_.stop();
  });
  connect(banner_, &PictureBox::mouseMoved, this, [this](int x, int y) {
    // The picture sits in the middle of the box; drops go by picture coordinates.
    const PixelImage& frame = engine_.Frame();
    RippleDrop(engine_, x - (banner_->width() - frame.width) / 2,
               y - (banner_->height() - frame.height) / 2);
    Wake();
  });
  banner_->installEventFilter(this);
}

void RippleBanner::Prepare(const std::filesystem::path& bitmapFile) {
  PrepareRipple(engine_, bitmapFile);
  banner_->update();
  Wake();
}

void RippleBanner::Wake() {
  if (!timer_.isActive() && RippleWantsFrames(engine_)) timer_.start();
}

bool RippleBanner::Showing() const {
  if (!banner_->isVisible()) return false;
  const QWidget* window = banner_->window();
  if (window->isMinimized()) return false;
  const QWindow* handle = window->windowHandle();
  if (!handle || !handle->isExposed()) return false;
  // Nothing of the box left uncovered by the widgets over it or outside its parents.
  return !banner_->visibleRegion().isEmpty();
}

void RippleBanner::Draw(const PixelImage&) { banner_->update(); }

bool RippleBanner::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != banner_) {
    // The banner's window shown again, uncovered or restored (its backing store may be
    // put back on screen without a paint of the box).
    if (type == QEvent::Expose || type == QEvent::Show || type == QEvent::WindowStateChange)
      Wake();
    return QObject::eventFilter(watched, event);
  }
  // Shown or painted: a wave that waited goes on.
  if (type == QEvent::Show || type == QEvent::Paint) Wake();
  if (type == QEvent::Show) {
    // The window exists now; its expose events come to its QWindow.
    if (QWindow* handle = banner_->window()->windowHandle()) handle->installEventFilter(this);
  }
  if (type == QEvent::Paint && engine_.HasImage()) {
    PaintFrame();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void RippleBanner::PaintFrame() {
  const PixelImage& frame = engine_.Frame();
  // The engine's pixels as they are (0xffRRGGBB words), without a copy.
  const QImage image(reinterpret_cast<const uchar*>(frame.pixels.data()), frame.width,
                     frame.height, frame.width * 4, QImage::Format_RGB32);
  QPainter painter(banner_);
  const QPoint origin((banner_->width() - frame.width) / 2, (banner_->height() - frame.height) / 2);
  painter.drawImage(origin, image);
}

RippleBanner* AttachRipple(const ControlWidgets& widgets, const WindowLayout& layout,
                           std::string_view banner, std::string_view timer) {
  const auto it = widgets.find(banner);
  auto* box = it == widgets.end() ? nullptr : qobject_cast<PictureBox*>(it->second);
  if (!box) return nullptr;
  return new RippleBanner(box, timer, RippleTimerPeriod(layout, timer), box);
}

}  // namespace floravin
