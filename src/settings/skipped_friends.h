#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/game_records.h"
#include "settings/settings_file.h"

// The friends the sweep passes over, kept in the settings file one key per friend:
//
//   [跳过好友]
//   9876543210=真
//
// The key is the account number in decimal, the value always 真.
namespace floravin {

inline constexpr std::string_view kSkippedFriendsSection = "跳过好友";
inline constexpr std::string_view kSkippedFriendValue = "真";

struct StoredSkippedFriends {
  SkippedFriends friends;
  // One line for the log naming every entry that was ignored; empty when there was none.
  std::string problem;
};

// Reads the section. An entry whose key is no account number (1 to 2^63-1, digits only) or
// whose value is not 真 is ignored and named in problem.
StoredSkippedFriends ReadSkippedFriends(const SettingsFile& file);

// Stores (skipped) or removes (not skipped) the friend's entry, through the file's writer.
// Removing also takes out every other spelling of the same number (leading zeros) that a
// hand-edited file may hold, so the friend does not come back at the next start.
bool StoreFriendSkipped(SettingsFile& file, std::int64_t number, bool skipped);

}  // namespace floravin
