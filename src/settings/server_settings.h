#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/service_addresses.h"
#include "settings/settings_file.h"

// The addresses of the outside services, kept in the settings file's section 服务器 so that a
// user can point the program at another server without command-line flags:
//
//   [服务器]
//   游戏地址=http://192.168.1.5:8080
//   登陆地址=...   头像地址=...   网页地址=...
//
// 游戏地址 is the one that counts: each of the other three, when left out, is the same as it.
// With no 游戏地址 nothing is set, and the program starts its own local game server.
namespace floravin {

inline constexpr std::string_view kServerSection = "服务器";
inline constexpr std::string_view kLoginAddressKey = "登陆地址";
inline constexpr std::string_view kGameAddressKey = "游戏地址";
inline constexpr std::string_view kAvatarAddressKey = "头像地址";
inline constexpr std::string_view kPageAddressKey = "网页地址";

struct StoredServiceAddresses {
  std::optional<ServiceAddresses> addresses;  // nothing when no game address is set
  std::vector<std::string> problems;          // one line per ignored entry, for the log
};

// Reads the section. An address must start with "http://" or "https://" and name a host; a
// trailing "/" is dropped. An address that is not one is ignored and reported in problems.
StoredServiceAddresses ReadServiceAddresses(const SettingsFile& file);

// Stores all four addresses.
bool WriteServiceAddresses(SettingsFile& file, const ServiceAddresses& addresses);

}  // namespace floravin
