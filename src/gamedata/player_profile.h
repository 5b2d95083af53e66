#pragma once

#include <string_view>

#include "base/session.h"

// The signed-in player's profile: number, nickname, gold, experience and charm with their
// levels, next-level figures and percentages, the warehouse of harvested goods and the seed
// package, all read from one game call and written into the main window.
namespace floravin {

inline constexpr std::string_view kWarehouseList = "仓库_我的仓库";
inline constexpr std::string_view kSeedPackageList = "仓库_我的包裹";

inline constexpr std::string_view kPlayerNumberLabel = "基础_个人号码";
inline constexpr std::string_view kNicknameLabel = "基础_个人名称";
inline constexpr std::string_view kBlueDiamondLabel = "基础_蓝钻等级";
inline constexpr std::string_view kTitleLabel = "基础_经验头衔";
inline constexpr std::string_view kCharmLevelLabel = "基础_魅力等级";
inline constexpr std::string_view kCharmLabel = "基础_个人魅力";
inline constexpr std::string_view kExperienceLevelLabel = "基础_经验等级";
inline constexpr std::string_view kExperienceLabel = "基础_个人经验";
inline constexpr std::string_view kGoldLabel = "基础_个人金钱";
inline constexpr std::string_view kNextExperienceLabel = "基础_整体经验";
inline constexpr std::string_view kNextCharmLabel = "基础_整体魅力";
inline constexpr std::string_view kExperiencePercentLabel = "基础_经验百分";
inline constexpr std::string_view kCharmPercentLabel = "基础_魅力百分";

// The exit code of the program when the game server says the login has lapsed (the
// program's code for ending on an error).
inline constexpr int kLoginLapsedExitCode = 1;

// Loads the profile and fills the labels, the warehouse and the seed package; sends the
// basic roses of the warehouse while 辅助_自动送花 is ticked. When the server is busy it logs
// that and stops with both lists empty. When the login has lapsed it traces the answer,
// tells the user, removes the tray icon and ends the program. Blocks on the network: run
// it on a worker thread.
void LoadProfile(Session& session);

// True for the plants 21 to 36 (the free rose and the fifteen roses): the integer value of
// the text is above 20 and below 37; a text without a number counts as 0.
bool IsBasicRose(std::string_view plantNumber);

}  // namespace floravin
