#include "settings/skipped_friends.h"

#include "base/checked_numbers.h"

namespace floravin {

StoredSkippedFriends ReadSkippedFriends(const SettingsFile& file) {
  StoredSkippedFriends result;
  std::string ignored;
  for (const auto& [key, value] : file.Load().Entries(kSkippedFriendsSection)) {
    const auto number = CheckedAccountNumber(key);
    if (number && value == kSkippedFriendValue) {
      result.friends.numbers.insert(*number);
      continue;
    }
    if (!ignored.empty()) ignored += ", ";
    ignored += key + "=" + value;
  }
  if (!ignored.empty()) {
    result.problem = "配置信息: [" + std::string(kSkippedFriendsSection) +
                     "] 号码无效或取值不是 真, 已忽略: " + ignored;
  }
  return result;
}

bool StoreFriendSkipped(SettingsFile& file, std::int64_t number, bool skipped) {
  const std::string key = std::to_string(number);
  if (skipped) return file.Write(kSkippedFriendsSection, key, kSkippedFriendValue);
  bool removed = file.Remove(kSkippedFriendsSection, key);
  for (const auto& entry : file.Load().Entries(kSkippedFriendsSection)) {
    if (entry.first != key && CheckedAccountNumber(entry.first) == number)
      removed = file.Remove(kSkippedFriendsSection, entry.first) && removed;
  }
  return removed;
}

}  // namespace floravin
