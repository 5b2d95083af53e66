/*
 * Runs the water effect on a PictureBox by standing between it and a WaterEngine. Mouse moves
 * become drops and timer ticks become frames; the engine side calls back into Showing and Draw,
 * Draw asks for a repaint, and the event filter paints the engine's frame in place of the box's
 * own painting. Without a picture the box paints itself.
 */
#include "gui/ripple_banner.h"

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include "ui/banner_ripple.h"

namespace floravin {

RippleBanner::RippleBanner(PictureBox* banner, std::string_view timerName, int periodMs,
                           QObject* parent)
    : QObject(parent), banner_(banner) {
  timer_.setObjectName(QString::fromUtf8(timerName.data(), static_cast<qsizetype>(timerName.size())));
  timer_.setInterval(periodMs);
  connect(&timer_, &QTimer::timeout, this, [this] { RippleFrame(engine_, *this); });
  connect(banner_, &PictureBox::mouseMoved, this, [this](int x, int y) {
    // The picture sits in the middle of the box; drops go by picture coordinates.
    const PixelImage& frame = engine_.Frame();
    // With a box 400 wide and a picture 300 wide, x = 60 becomes 10, while x = 20 becomes -30,
    // which the engine ignores as outside the picture.
    RippleDrop(engine_, x - (banner_->width() - frame.width) / 2,
               y - (banner_->height() - frame.height) / 2);
  });
  banner_->installEventFilter(this);
  timer_.start();
}

void RippleBanner::Prepare(const std::filesystem::path& bitmapFile) {
  PrepareRipple(engine_, bitmapFile);
  banner_->update();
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

// Only schedules a paint event; PaintFrame later fetches the frame from the engine itself, so the
// argument is not needed.
void RippleBanner::Draw(const PixelImage&) { banner_->update(); }

bool RippleBanner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == banner_ && event->type() == QEvent::Paint && engine_.HasImage()) {
    PaintFrame();
    // Returning true ends the event here; passed on, it would let the box paint over the frame.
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
  // The box is the parent, so it deletes the RippleBanner when it goes; the caller does not own
  // the pointer.
  return new RippleBanner(box, timer, RippleTimerPeriod(layout, timer), box);
}

}  // namespace floravin
