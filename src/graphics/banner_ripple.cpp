/*
 * Joins a banner's timer and mouse input to its WaterEngine: PrepareRipple gives the engine its
 * picture, RippleDrop sets the surface moving and RippleFrame moves it on by one tick.
 */
#include "graphics/banner_ripple.h"

#include "graphics/bitmap_file.h"

namespace floravin {

int RippleTimerPeriod(const WindowLayout& layout, std::string_view timer) {
  const ControlLayout* control = layout.Find(timer);
  // A missing control or a period of 0 or less falls back to 10, so the timer never gets a zero
  // interval.
  return control && control->periodMs > 0 ? control->periodMs : 10;
}

void PrepareRipple(WaterEngine& engine, const std::filesystem::path& bitmapFile) {
  engine.WaterInit(LoadBitmapFile(bitmapFile).value_or(PixelImage{}));
}

bool RippleWantsFrames(const WaterEngine& engine) { return engine.WantsFrame(); }

bool RippleFrame(WaterEngine& engine, RippleCanvas& banner) {
  if (!banner.Showing()) return false;
  engine.WaterTimer(banner);
  return engine.WantsFrame();
}

void RippleDrop(WaterEngine& engine, int x, int y) {
  engine.WaterMouseAction(x, y, kDropRadius, kDropDepth);
}

}  // namespace floravin
