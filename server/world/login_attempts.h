#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "base/clock.h"

// Wrong passwords per account, so that guessing one is refused for a while: after
// kWrongInARow wrong passwords in a row an account takes no login for kRefusalTime, not even
// with the right password (else the refusal would tell a guesser when he found it). Held
// in memory; thread-safe.
namespace floravin::server {

class LoginAttempts {
 public:
  static constexpr int kWrongInARow = 5;
  static constexpr std::chrono::seconds kRefusalTime{300};
  // Accounts tracked at most; past this, those not refused at the moment are forgotten.
  static constexpr std::size_t kCapacity = 100000;

  explicit LoginAttempts(const Clock& clock) : clock_(clock) {}

  // Whether logins to the account are refused now.
  bool Refused(std::int64_t uin) const;
  // A wrong password; the kWrongInARow-th in a row starts the refusal (and returns true).
  bool NoteWrongPassword(std::int64_t uin);
  // A right password: the count starts again.
  void NoteSuccess(std::int64_t uin);

 private:
  struct Record {
    int wrongInARow = 0;
    std::int64_t refusedUntil = 0;  // Unix seconds; 0: not refused
  };

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::int64_t, Record> records_;
};

}  // namespace floravin::server
