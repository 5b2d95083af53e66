#pragma once

#include <string_view>

// Who made the program and where users reach its makers: the one place for these texts.
namespace floravin::product {

inline constexpr std::string_view kName = "Floravin";
inline constexpr std::string_view kVersion = "1.0";
// The maker's credit, shown in the main window's caption and the tray icon's tooltip.
inline constexpr std::string_view kCredit = "作者: Floravin 团队";
// Where users report problems, named in the start-up notice and the clear-log notice; empty
// (the default) when the build names none (CMake option FLORAVIN_FEEDBACK_ADDRESS).
std::string_view FeedbackAddress();
// The account that "自动送花给" and "自动浇水给" start with. Empty: the program sends nothing
// to anyone the user has not named.
inline constexpr std::string_view kDefaultGiftTarget = "";

}  // namespace floravin::product
