#pragma once

#include <cstdint>
#include <vector>

#include "graphics/pixel_image.h"

// The water-ripple effect of the banners: a picture seen through a water surface that
// mouse drops set moving.
namespace floravin {

// Where the engine draws: a banner as the engine sees it.
class RippleCanvas {
 public:
  virtual ~RippleCanvas() = default;
  // Whether anything drawn now could be seen: the banner is shown, its window not
  // minimised and not covered.
  virtual bool Showing() const = 0;
  // From now on the banner shows frame (which stays valid until the engine's next frame).
  virtual void Draw(const PixelImage& frame) = 0;
};

// A water surface over one picture, the classic two-height-map wave: every frame each
// height becomes half the sum of its four neighbours less its value of the frame before,
// then loses a 32nd of itself (at least one unit), so every wave dies down; the frame shows
// each pixel shifted by the slope of the surface under it (and lightened or darkened with
// the slope across), the picture itself where the surface is flat.
//
// Once the highest wave (this frame's and the last) is too low to move a pixel, the
// surface is made flat and still:
// the frame is then the picture exactly, and frames cost nothing until the next drop.
// Not thread-safe: one thread (the GUI thread) uses an engine.
class WaterEngine {
 public:
  // Takes image for the frames and makes the surface still; the first frame after it shows
  // the picture as it is. An empty image (a bitmap that could not be loaded) leaves the
  // engine without a picture: frames and drops then do nothing.
  void WaterInit(PixelImage image);

  // The next frame: moves the wave one step and draws the frame into canvas. Nothing at
  // all without a picture, or when the surface is still and its frame has been drawn.
  void WaterTimer(RippleCanvas& canvas);

  // A drop at x, y (picture coordinates): pushes the surface down in a round dent of the
  // given radius, depth deep at its centre. Outside the picture, with no radius or no
  // depth, nothing happens.
  void WaterMouseAction(int x, int y, int radius, int depth);

  bool HasImage() const { return !image_.Empty(); }
  // Whether the surface is flat and frames cost nothing.
  bool Still() const { return still_; }
  // Whether the next frame would show something new: the surface moves, or the picture
  // has not been drawn since it was prepared.
  bool WantsFrame() const { return HasImage() && (!still_ || drawPending_); }
  // The frame last drawn (the picture itself while the surface is still).
  const PixelImage& Frame() const { return frame_; }
  // How many times the wave has been moved on since the engine was made.
  std::uint64_t StepsTaken() const { return steps_; }

 private:
  // One step of the wave; returns the highest height (up or down) before or after it.
  int Step();
  void Render();
  void Settle();
  std::int32_t& Height(std::vector<std::int32_t>& map, int x, int y) {
    return map[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) +
               static_cast<std::size_t>(x)];
  }

  PixelImage image_;
  PixelImage frame_;
  std::vector<std::int32_t> current_;
  std::vector<std::int32_t> previous_;
  bool still_ = true;
  bool drawPending_ = false;
  int framesSinceDrop_ = 0;
  std::uint64_t steps_ = 0;
};

}  // namespace floravin
