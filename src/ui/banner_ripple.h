#pragma once

#include <filesystem>
#include <string_view>

#include "base/control_layout.h"
#include "ui/water_engine.h"

// The ripple of the two banners: the login window's 显示_顶部Logo with its frame timer
// 时钟1 and the main window's 显示_顶部广告 with 时钟_特效时钟. Each banner has a
// WaterEngine of its own; its timer asks for a frame every tick and every mouse movement
// over it drops a ripple. All of it on the GUI thread.
namespace floravin {

inline constexpr std::string_view kLoginRippleTimer = "时钟1";
inline constexpr std::string_view kMainRippleTimer = "时钟_特效时钟";

// What every drop is: a dent this wide (radius in pixels) and this deep.
inline constexpr int kDropRadius = 5;
inline constexpr int kDropDepth = 100;

// The period of a banner's frame timer as the window layout gives it (10 ms).
int RippleTimerPeriod(const WindowLayout& layout, std::string_view timer);

// Loads bitmapFile and hands the picture to engine (WaterInit). A file that cannot be read
// or is not a bitmap leaves the engine without a picture, so the banner shows its plain
// picture.
void PrepareRipple(WaterEngine& engine, const std::filesystem::path& bitmapFile);

// A tick of the banner's frame timer: the next frame, but no work at all while nothing of
// the banner can be seen (the timer goes on ticking).
void RippleFrame(WaterEngine& engine, RippleCanvas& banner);

// The mouse moved over the banner to x, y (banner coordinates): a drop there.
void RippleDrop(WaterEngine& engine, int x, int y);

}  // namespace floravin
