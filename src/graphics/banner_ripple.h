#pragma once

#include <filesystem>
#include <string_view>

#include "window/control_layout.h"
#include "graphics/water_engine.h"

// The ripple of the two banners: the login window's 显示_顶部Logo with its frame timer
// 时钟1 and the main window's 显示_顶部广告 with 时钟_特效时钟. Each banner has a
// WaterEngine of its own; every mouse movement over it drops a ripple, and its timer asks
// for a frame every tick while there is something new to show and the banner can be seen
// (it stops otherwise, and starts again at a drop or when the banner comes into view).
// All of it on the GUI thread.
namespace floravin {

// What every drop is: a dent this wide (radius in pixels) and this deep.
inline constexpr int kDropRadius = 5;
inline constexpr int kDropDepth = 100;

// The period of a banner's frame timer as the window layout gives it (10 ms).
int RippleTimerPeriod(const WindowLayout& layout, std::string_view timer);

// Loads bitmapFile and hands the picture to engine (WaterInit). A file that cannot be read
// or is not a bitmap leaves the engine without a picture, so the banner shows its plain
// picture.
void PrepareRipple(WaterEngine& engine, const std::filesystem::path& bitmapFile);

// Whether the banner's frame timer has work: the wave moves, or the prepared picture is
// still to be drawn.
bool RippleWantsFrames(const WaterEngine& engine);

// A tick of the banner's frame timer: the next frame, but no work at all while nothing of
// the banner can be seen. Returns whether the timer should go on ticking: false once the
// wave is still and drawn, and false while the banner cannot be seen (the wave then waits).
bool RippleFrame(WaterEngine& engine, RippleCanvas& banner);

// The mouse moved over the banner to x, y (banner coordinates): a drop there.
void RippleDrop(WaterEngine& engine, int x, int y);

}  // namespace floravin
