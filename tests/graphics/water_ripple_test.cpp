#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_folder.h"
#include "graphics/banner_ripple.h"
#include "graphics/water_engine.h"

namespace floravin {
namespace {

// A banner as the engine sees it: whether it can be seen, and what was drawn into it.
class RecordingCanvas final : public RippleCanvas {
 public:
  bool Showing() const override { return showing; }
  void Draw(const PixelImage& frame) override {
    ++draws;
    last = frame;
  }
  bool showing = true;
  int draws = 0;
  PixelImage last;
};

// The main banner's size with a pattern in every direction, so any shift shows.
PixelImage Pattern(int width = 694, int height = 60) {
  PixelImage image{width, height, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.pixels.push_back(0xff000000u | static_cast<std::uint32_t>((x * 37) % 256) << 16 |
                             static_cast<std::uint32_t>((y * 53) % 256) << 8 |
                             static_cast<std::uint32_t>(((x + y) * 29) % 256));
  return image;
}

// Frames until the surface is still; how many it took (limit + 1 when it never was).
int FramesUntilStill(WaterEngine& engine, RippleCanvas& canvas, int limit) {
  for (int frame = 1; frame <= limit; ++frame) {
    RippleFrame(engine, canvas);
    if (engine.Still()) return frame;
  }
  return limit + 1;
}

TEST(WaterRipple, ADropMovesPixelsAroundItAndNoneFarAway) {
  const PixelImage image = Pattern();
  WaterEngine engine;
  engine.WaterInit(image);
  RecordingCanvas canvas;
  RippleDrop(engine, 300, 30);
  for (int frame = 0; frame < 3; ++frame) RippleFrame(engine, canvas);

  int changedNear = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const int distance = std::max(std::abs(x - 300), std::abs(y - 30));
      if (distance <= 8 && canvas.last.At(x, y) != image.At(x, y)) ++changedNear;
      if (distance > 25) {
        ASSERT_EQ(canvas.last.At(x, y), image.At(x, y)) << "moved at " << x << ", " << y;
      }
    }
  }
  EXPECT_GT(changedNear, 20);
}

// Drops in the middle, on the edges, in the corners and many on one spot all die down by
// themselves (well before the engine's last-resort stop after 3000 frames), and the frame
// is then the picture exactly.
TEST(WaterRipple, EveryWaveDiesDownToThePlainPictureExactly) {
  const PixelImage image = Pattern();
  WaterEngine engine;
  engine.WaterInit(image);
  RecordingCanvas canvas;
  const struct {
    int x, y, drops;
  } storms[] = {{300, 30, 1}, {0, 0, 1}, {693, 59, 1}, {1, 30, 3}, {346, 58, 2}, {120, 20, 400}};
  for (const auto& storm : storms) {
    for (int i = 0; i < storm.drops; ++i) RippleDrop(engine, storm.x + i % 3, storm.y);
  }
  for (int x = 5; x < 690; x += 4) RippleDrop(engine, x, 10 + x % 40);  // a mouse sweep
  ASSERT_FALSE(engine.Still());

  EXPECT_LE(FramesUntilStill(engine, canvas, 3000), 1500);
  EXPECT_TRUE(engine.Still());
  EXPECT_EQ(engine.Frame(), image);
  EXPECT_EQ(canvas.last, image);
}

TEST(WaterRipple, AStillOrUnseenSurfaceCostsNothing) {
  WaterEngine engine;
  engine.WaterInit(Pattern());
  RecordingCanvas canvas;

  // Prepared: one frame shows the picture, then nothing more happens, and the timer is
  // told to stop.
  EXPECT_TRUE(RippleWantsFrames(engine));
  EXPECT_FALSE(RippleFrame(engine, canvas));
  EXPECT_FALSE(RippleWantsFrames(engine));
  for (int i = 0; i < 100; ++i) RippleFrame(engine, canvas);
  EXPECT_EQ(canvas.draws, 1);
  EXPECT_EQ(engine.StepsTaken(), 0u);

  // Hidden, covered or minimised: no step and no drawing, the wave waits, and the timer is
  // told to stop although the wave still wants frames.
  RippleDrop(engine, 50, 30);
  canvas.showing = false;
  EXPECT_FALSE(RippleFrame(engine, canvas));
  EXPECT_TRUE(RippleWantsFrames(engine));
  for (int i = 0; i < 100; ++i) RippleFrame(engine, canvas);
  EXPECT_EQ(canvas.draws, 1);
  EXPECT_EQ(engine.StepsTaken(), 0u);

  // Seen again: the wave moves until it has died down, then the frames stop costing.
  canvas.showing = true;
  const int frames = FramesUntilStill(engine, canvas, 3000);
  ASSERT_LE(frames, 3000);
  const auto steps = engine.StepsTaken();
  EXPECT_EQ(steps, static_cast<std::uint64_t>(frames));
  const int draws = canvas.draws;
  for (int i = 0; i < 100; ++i) RippleFrame(engine, canvas);
  EXPECT_EQ(engine.StepsTaken(), steps);
  EXPECT_EQ(canvas.draws, draws);

  // A new drop wakes it; frames are wanted until the wave has died down.
  RippleDrop(engine, 600, 20);
  EXPECT_TRUE(RippleWantsFrames(engine));
  EXPECT_TRUE(RippleFrame(engine, canvas));
  EXPECT_EQ(engine.StepsTaken(), steps + 1);
  int moreFrames = 1;
  while (RippleFrame(engine, canvas) && moreFrames < 3000) ++moreFrames;
  EXPECT_TRUE(engine.Still()) << "the last frame wanted is the plain picture";
  EXPECT_FALSE(RippleWantsFrames(engine));
}

TEST(WaterRipple, WithoutAPictureNothingIsDrawn) {
  testing::TempFolder folder;
  testing::WriteFileBytes(folder.Path() / "broken.Bmp", "BM not really");
  for (const char* file : {"missing.Bmp", "broken.Bmp"}) {
    WaterEngine engine;
    PrepareRipple(engine, folder.Path() / file);
    RecordingCanvas canvas;
    RippleDrop(engine, 5, 5);
    for (int i = 0; i < 5; ++i) RippleFrame(engine, canvas);
    EXPECT_FALSE(engine.HasImage()) << file;
    EXPECT_EQ(canvas.draws, 0) << file;
    EXPECT_EQ(engine.StepsTaken(), 0u) << file;
  }
}

// Preparing the other banner's picture gives an engine that picture from its next frame
// on, still, and forgets the wave of the last one.
TEST(WaterRipple, PreparingAgainTakesTheNewPictureAndStills) {
  WaterEngine engine;
  engine.WaterInit(Pattern(374, 100));
  RecordingCanvas canvas;
  RippleDrop(engine, 100, 50);
  RippleFrame(engine, canvas);
  ASSERT_FALSE(engine.Still());

  const PixelImage other = Pattern(694, 60);
  engine.WaterInit(other);
  EXPECT_TRUE(engine.Still());
  RippleFrame(engine, canvas);
  EXPECT_EQ(canvas.last, other);
}

}  // namespace
}  // namespace floravin
