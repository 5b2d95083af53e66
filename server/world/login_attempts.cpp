#include "server/world/login_attempts.h"

namespace floravin::server {

bool LoginAttempts::Refused(std::int64_t uin) const {
  std::lock_guard lock(mutex_);
  const auto it = records_.find(uin);
  return it != records_.end() && clock_.UnixSeconds() < it->second.refusedUntil;
}

bool LoginAttempts::NoteWrongPassword(std::int64_t uin) {
  const std::int64_t now = clock_.UnixSeconds();
  std::lock_guard lock(mutex_);
  if (records_.size() >= kCapacity && !records_.contains(uin)) {
    std::erase_if(records_, [now](const auto& entry) { return entry.second.refusedUntil <= now; });
  }
  Record& record = records_[uin];
  if (record.refusedUntil != 0 && now >= record.refusedUntil) record = Record{};  // served
  if (++record.wrongInARow < kWrongInARow || record.refusedUntil != 0) return false;
  record.refusedUntil = now + kRefusalTime.count();
  return true;
}

void LoginAttempts::NoteSuccess(std::int64_t uin) {
  std::lock_guard lock(mutex_);
  records_.erase(uin);
}

}  // namespace floravin::server
