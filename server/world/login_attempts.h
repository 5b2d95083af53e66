#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/clock.h"

// Wrong passwords, so that guessing one is slowed without letting a stranger lock the owner
// out. Held in memory; thread-safe.
//
// Per account and client address: the first kFreeGuesses wrong passwords in a row cost
// nothing; each one after makes that address wait before its next login to that account is
// even looked at: kFirstWait, then twice as long each time, up to kLongestWait. Other
// addresses are not held up by it.
//
// Per account: when wrong passwords come from kManyAddresses addresses or more, each wrong
// password past kFreeGuessesPerAccount in a row makes every address wait for that account,
// growing the same way, so that guessing spread over many addresses is slowed too.
//
// A right password ends the run of its address and of the account. A run with no wrong
// password for kRunForgottenAfter starts again from nothing.
namespace floravin::server {

class LoginAttempts {
 public:
  static constexpr int kFreeGuesses = 3;
  static constexpr int kFreeGuessesPerAccount = 10;
  static constexpr std::size_t kManyAddresses = 4;
  static constexpr std::chrono::seconds kFirstWait{2};
  static constexpr std::chrono::seconds kLongestWait{300};
  static constexpr std::chrono::seconds kRunForgottenAfter{3600};
  // Runs held at most (of each kind); past this, those not waiting are forgotten.
  static constexpr std::size_t kCapacity = 100000;

  explicit LoginAttempts(const Clock& clock) : clock_(clock) {}

  // Seconds before a login to uin from address is looked at again; 0: it is now.
  std::int64_t WaitLeft(std::int64_t uin, std::string_view address) const;

  // What a wrong password started: the wait of its address, and whether the account as a
  // whole now waits (0 / false for none).
  struct Slowed {
    std::int64_t seconds = 0;
    bool wholeAccount = false;
  };
  Slowed NoteWrongPassword(std::int64_t uin, std::string_view address);
  // A right password: the address's run and the account's run end.
  void NoteSuccess(std::int64_t uin, std::string_view address);

 private:
  struct Run {
    int wrongInARow = 0;
    std::int64_t lastWrong = 0;  // Unix seconds
    std::int64_t waitUntil = 0;  // Unix seconds; 0: no wait
  };
  struct AccountRun {
    Run run;
    std::vector<std::string> addresses;  // that guessed wrong in this run, up to kManyAddresses
  };
  using PairKey = std::pair<std::int64_t, std::string>;

  // Counts a wrong password into run and returns the wait it starts past freeGuesses.
  static std::int64_t CountWrong(Run& run, std::int64_t now, int freeGuesses);
  void MakeRoom(std::int64_t now);

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::map<PairKey, Run, std::less<>> addresses_;
  std::unordered_map<std::int64_t, AccountRun> accounts_;
};

}  // namespace floravin::server
