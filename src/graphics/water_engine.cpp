#include "graphics/water_engine.h"

#include <algorithm>
#include <cstdlib>

namespace floravin {
namespace {

// Heights are kept within this range, however many drops fall on one spot.
constexpr std::int32_t kMaxHeight = 4096;
// A slope of this much moves a pixel by one.
constexpr std::int32_t kRefraction = 8;
// How much one pixel of shift lightens or darkens a pixel.
constexpr int kShade = 4;
// A surface whose highest wave is no higher than this moves no pixel: it is made still.
constexpr int kStillHeight = (kRefraction - 1) / 2;
// However the wave behaves, it is stilled this many frames after the last drop.
constexpr int kMaxWaveFrames = 3000;

std::uint32_t Shaded(std::uint32_t pixel, int amount) {
  const auto channel = [amount](std::uint32_t value) {
    return static_cast<std::uint32_t>(std::clamp(static_cast<int>(value) + amount, 0, 255));
  };
  return 0xff000000u | channel((pixel >> 16) & 0xff) << 16 | channel((pixel >> 8) & 0xff) << 8 |
         channel(pixel & 0xff);
}

}  // namespace

void WaterEngine::WaterInit(PixelImage image) {
  const bool usable =
      !image.Empty() &&
      image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  image_ = usable ? std::move(image) : PixelImage{};
  frame_ = image_;
  current_.assign(image_.pixels.size(), 0);
  previous_.assign(image_.pixels.size(), 0);
  still_ = true;
  drawPending_ = HasImage();
  framesSinceDrop_ = 0;
}

void WaterEngine::WaterTimer(RippleCanvas& canvas) {
  if (!HasImage()) return;
  if (still_) {
    if (!drawPending_) return;
  } else {
    const int peak = Step();
    ++steps_;
    ++framesSinceDrop_;
    if (peak <= kStillHeight || framesSinceDrop_ >= kMaxWaveFrames) {
      Settle();
    } else {
      Render();
    }
  }
  drawPending_ = false;
  canvas.Draw(frame_);
}

void WaterEngine::WaterMouseAction(int x, int y, int radius, int depth) {
  if (!HasImage() || radius <= 0 || depth == 0) return;
  const int width = image_.width;
  const int height = image_.height;
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const std::int64_t r2 = static_cast<std::int64_t>(radius) * radius;
  bool moved = false;
  // The border rows and columns stay flat: the wave reflects from them.
  for (int py = std::max(1, y - radius); py <= std::min(height - 2, y + radius); ++py) {
    for (int px = std::max(1, x - radius); px <= std::min(width - 2, x + radius); ++px) {
      const std::int64_t d2 = static_cast<std::int64_t>(px - x) * (px - x) +
                              static_cast<std::int64_t>(py - y) * (py - y);
      if (d2 >= r2) continue;
      // A rounded dent: depth at the centre, nothing at the rim.
      const std::int64_t push = static_cast<std::int64_t>(depth) * (r2 - d2) / r2;
      if (push == 0) continue;
      std::int32_t& h = Height(current_, px, py);
      h = static_cast<std::int32_t>(std::clamp<std::int64_t>(h - push, -kMaxHeight, kMaxHeight));
      moved = true;
    }
  }
  if (moved) {
    still_ = false;
    framesSinceDrop_ = 0;
  }
}

int WaterEngine::Step() {
  const int width = image_.width;
  const int height = image_.height;
  std::int32_t peak = 0;
  // The new heights go into the older map, which the step no longer needs.
  for (int y = 1; y < height - 1; ++y) {
    const std::int32_t* c = current_.data() + static_cast<std::size_t>(y) * width;
    std::int32_t* next = previous_.data() + static_cast<std::size_t>(y) * width;
    for (int x = 1; x < width - 1; ++x) {
      std::int32_t v = ((c[x - 1] + c[x + 1] + c[x - width] + c[x + width]) >> 1) - next[x];
      // Loses a 32nd, rounded away from zero, so even the smallest wave runs out.
      v -= (v + (v > 0 ? 31 : 0) - (v < 0 ? 31 : 0)) / 32;
      v = std::clamp(v, -kMaxHeight, kMaxHeight);
      next[x] = v;
      // The height it had counts too: a wave passing through flat still has its swing.
      peak = std::max({peak, std::abs(v), std::abs(c[x])});
    }
  }
  current_.swap(previous_);
  return peak;
}

void WaterEngine::Render() {
  const int width = image_.width;
  const int height = image_.height;
  const std::uint32_t* source = image_.pixels.data();
  // The border rows and columns are flat and stay as the picture has them.
  for (int y = 1; y < height - 1; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * width;
    const std::int32_t* h = current_.data() + row;
    std::uint32_t* out = frame_.pixels.data() + row;
    for (int x = 1; x < width - 1; ++x) {
      const int dx = (h[x - 1] - h[x + 1]) / kRefraction;
      const int dy = (h[x - width] - h[x + width]) / kRefraction;
      if (dx == 0 && dy == 0) {
        out[x] = source[row + x];
        continue;
      }
      const int sx = std::clamp(x + dx, 0, width - 1);
      const int sy = std::clamp(y + dy, 0, height - 1);
      const std::uint32_t pixel = source[static_cast<std::size_t>(sy) * width + sx];
      out[x] = dx == 0 ? pixel : Shaded(pixel, -dx * kShade);
    }
  }
}

void WaterEngine::Settle() {
  std::fill(current_.begin(), current_.end(), 0);
  std::fill(previous_.begin(), previous_.end(), 0);
  frame_.pixels = image_.pixels;
  still_ = true;
}

}  // namespace floravin
