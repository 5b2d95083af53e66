#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <string_view>

#include "window/control_layout.h"
#include "qt/control_widgets.h"
#include "qt/widget_builder.h"
#include "graphics/water_engine.h"

namespace floravin {

// The water ripple on a banner picture box: the box's own WaterEngine, the frame timer that
// asks it for a frame every tick (named like the window's timer control) and a drop for
// every mouse movement over the box. The timer runs only while there is a frame to show and
// the box can be seen; a drop, or the box coming into view (shown, painted), starts it
// again. The frames are
// painted over the box's own picture; until a picture is prepared (or when it could not be
// loaded) the box shows its plain picture. GUI thread only.
class RippleBanner : public QObject, private RippleCanvas {
  Q_OBJECT
 public:
  RippleBanner(PictureBox* banner, std::string_view timerName, int periodMs,
               QObject* parent = nullptr);

  // PrepareRipple with the banner's bitmap file.
  void Prepare(const std::filesystem::path& bitmapFile);

  WaterEngine& Engine() { return engine_; }
  const QTimer& FrameTimer() const { return timer_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Showing() const override;
  void Draw(const PixelImage& frame) override;
  void PaintFrame();
  // Starts the frame timer when the engine has a frame to show.
  void Wake();

  PictureBox* banner_;
  QTimer timer_;
  WaterEngine engine_;
};

// Puts a RippleBanner on the picture box called banner among widgets, with the period of
// the layout's timer control called timer; owned by the box. Null when there is no such box.
RippleBanner* AttachRipple(const ControlWidgets& widgets, const WindowLayout& layout,
                           std::string_view banner, std::string_view timer);

}  // namespace floravin
