#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "window/control_layout.h"
#include "base/service_addresses.h"
#include "net/cookie_jar.h"

// The garden viewer: a window of its own, opened with 功能_进入农场, whose web view
// 显示_我的农场 shows the game's page signed in as the account the program plays.
namespace floravin {

inline constexpr std::string_view kGardenView = "显示_我的农场";
inline constexpr std::string_view kGardenViewerName = "花园窗口";
inline constexpr std::string_view kGardenViewerTitle = "Floravin - 我的花园";
// The outer frame where it first appears, and the client area (the web view) inside it.
inline constexpr Geometry kGardenViewerOuter{50, 50, 935, 650};
inline constexpr int kGardenViewWidth = 930;
inline constexpr int kGardenViewHeight = 628;

// Where a viewer starts and the login it takes along.
struct GardenPage {
  std::string address;          // the page address of the service addresses
  std::vector<Cookie> cookies;  // the cookies the client's jar holds for its host now
};

// The page a fresh viewer loads: addresses.page, with the login cookies of the HTTP
// client's jar that a request to that host carries.
GardenPage GardenViewerStartPage(const ServiceAddresses& addresses);

// The log line of a page that could not be loaded.
std::string GardenPageFailedMessage(std::string_view address);

}  // namespace floravin
