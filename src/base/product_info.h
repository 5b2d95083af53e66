#pragma once

#include <string_view>

// Who made the program and where users reach its makers: the one place for these texts.
namespace floravin::product {

inline constexpr std::string_view kName = "Floravin";
inline constexpr std::string_view kVersion = "1.0";
// The maker's credit, shown in the main window's caption and the tray icon's tooltip.
inline constexpr std::string_view kCredit = "作者: Floravin 团队";
// The feedback page: named in the clear-log notice and the start-up notice, opened at exit.
// The .invalid domain can never belong to anyone else.
inline constexpr std::string_view kFeedbackAddress = "https://floravin.invalid/feedback";
// The account that "自动送花给" and "自动浇水给" start with. Empty: the program sends nothing
// to anyone the user has not named.
inline constexpr std::string_view kDefaultGiftTarget = "";

}  // namespace floravin::product
