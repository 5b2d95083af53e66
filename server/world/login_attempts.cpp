/*
 * Counts runs of wrong passwords in two maps, one by account and address and one by account, and
 * turns each run into a moment until which logins wait. WaitLeft reads the later of the two
 * moments; NoteWrongPassword and NoteSuccess move or clear them. The public methods take the
 * mutex, and MakeRoom and CountWrong rely on it being held.
 */
#include "server/world/login_attempts.h"

#include <algorithm>

namespace floravin::server {

std::int64_t LoginAttempts::WaitLeft(std::int64_t uin, std::string_view address) const {
  const std::int64_t now = clock_.UnixSeconds();
  std::lock_guard lock(mutex_);
  std::int64_t until = 0;
  if (const auto it = addresses_.find(PairKey(uin, address)); it != addresses_.end()) {
    until = it->second.waitUntil;
  }
  if (const auto it = accounts_.find(uin); it != accounts_.end()) {
    until = std::max(until, it->second.run.waitUntil);
  }
  return std::max<std::int64_t>(0, until - now);
}

std::int64_t LoginAttempts::CountWrong(Run& run, std::int64_t now, int freeGuesses) {
  if (run.wrongInARow > 0 && now - run.lastWrong >= kRunForgottenAfter.count()) run = Run{};
  ++run.wrongInARow;
  run.lastWrong = now;
  // With 3 free guesses the fourth wrong password waits 2 seconds, the fifth 4, the eleventh 256,
  // and from the twelfth on the cap of 300 holds. The shift stops at 20 so that a long run cannot
  // overflow it.
  const int past = run.wrongInARow - freeGuesses;
  if (past <= 0) return 0;
  const std::int64_t wait =
      std::min<std::int64_t>(kFirstWait.count() << std::min(past - 1, 20), kLongestWait.count());
  run.waitUntil = now + wait;
  return wait;
}

LoginAttempts::Slowed LoginAttempts::NoteWrongPassword(std::int64_t uin, std::string_view address) {
  const std::int64_t now = clock_.UnixSeconds();
  std::lock_guard lock(mutex_);
  // Done before any entry is looked up, since it may erase entries that are referred to below.
  MakeRoom(now);
  Slowed slowed;
  slowed.seconds = CountWrong(addresses_[PairKey(uin, std::string(address))], now, kFreeGuesses);

  AccountRun& account = accounts_[uin];
  // CountWrong would reset only the counters; the address list has to go with them.
  if (account.run.wrongInARow > 0 && now - account.run.lastWrong >= kRunForgottenAfter.count()) {
    account = AccountRun{};
  }
  if (account.addresses.size() < kManyAddresses &&
      std::find(account.addresses.begin(), account.addresses.end(), address) ==
          account.addresses.end()) {
    account.addresses.emplace_back(address);
  }
  const std::int64_t accountWait = CountWrong(account.run, now, kFreeGuessesPerAccount);
  if (account.addresses.size() < kManyAddresses) {
    // Only the wait is cleared, the count runs on: after 12 wrong passwords from three addresses,
    // one from a fourth makes the account wait 8 seconds.
    account.run.waitUntil = 0;  // one or a few addresses: only they are slowed
  } else if (accountWait > 0) {
    slowed.wholeAccount = true;
    slowed.seconds = std::max(slowed.seconds, accountWait);
  }
  return slowed;
}

void LoginAttempts::NoteSuccess(std::int64_t uin, std::string_view address) {
  std::lock_guard lock(mutex_);
  if (const auto it = addresses_.find(PairKey(uin, address)); it != addresses_.end()) {
    addresses_.erase(it);
  }
  accounts_.erase(uin);
}

void LoginAttempts::MakeRoom(std::int64_t now) {
  const auto idle = [now](const Run& run) { return run.waitUntil <= now; };
  if (addresses_.size() >= kCapacity) {
    std::erase_if(addresses_, [&](const auto& entry) { return idle(entry.second); });
  }
  if (accounts_.size() >= kCapacity) {
    std::erase_if(accounts_, [&](const auto& entry) { return idle(entry.second.run); });
  }
}

}  // namespace floravin::server
