// One frame of the main window's banner ripple (694 x 60): a wave across the whole banner,
// the mouse moving over it (a drop before each frame), and a still surface.
#include <benchmark/benchmark.h>

#include "resources/carried_data.h"
#include "graphics/banner_ripple.h"
#include "graphics/bitmap_file.h"
#include "graphics/water_engine.h"

namespace {

using floravin::PixelImage;

class ShownBanner final : public floravin::RippleCanvas {
 public:
  bool Showing() const override { return true; }
  void Draw(const PixelImage& frame) override { benchmark::DoNotOptimize(frame.pixels.data()); }
};

floravin::WaterEngine MainBannerEngine() {
  floravin::WaterEngine engine;
  engine.WaterInit(floravin::DecodeBitmap(floravin::CarriedMainBanner()).value_or(PixelImage{}));
  return engine;
}

// The mouse swept once along the banner: waves everywhere.
void Sweep(floravin::WaterEngine& engine) {
  for (int x = 3; x < 694; x += 3) floravin::RippleDrop(engine, x, 15 + (x / 3) % 30);
}

void BM_RippleFrameWholeBannerMoving(benchmark::State& state) {
  floravin::WaterEngine engine = MainBannerEngine();
  ShownBanner banner;
  Sweep(engine);
  for (auto _ : state) {
    if (engine.Still()) Sweep(engine);  // about once in 150 frames
    floravin::RippleFrame(engine, banner);
  }
}
BENCHMARK(BM_RippleFrameWholeBannerMoving);

void BM_RippleFrameWithADrop(benchmark::State& state) {
  floravin::WaterEngine engine = MainBannerEngine();
  ShownBanner banner;
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % 694;
    floravin::RippleDrop(engine, x, 30);
    floravin::RippleFrame(engine, banner);
  }
}
BENCHMARK(BM_RippleFrameWithADrop);

void BM_RippleFrameStill(benchmark::State& state) {
  floravin::WaterEngine engine = MainBannerEngine();
  ShownBanner banner;
  floravin::RippleFrame(engine, banner);
  for (auto _ : state) floravin::RippleFrame(engine, banner);
}
BENCHMARK(BM_RippleFrameStill);

}  // namespace

BENCHMARK_MAIN();
