#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/clock.h"

// The codes shown in verification pictures, by the token of the "verifysession" cookie.
// Held in memory only: a code lives minutes, and a picture fetched in a loop must cost
// neither a disk write nor memory without bound. Thread-safe.
//
// Codes are bound per client, so that one client's flood of pictures pushes out only its own
// codes: a client that sends the token of its last picture gets the new code in its place
// (one picture at a time per cookie), an address holds at most kPerAddress codes (its oldest
// goes first), and when all addresses together hold kCapacity, the address holding the most
// gives up its oldest.
namespace floravin::server {

class VerificationCodes {
 public:
  // Codes are forgotten this long after their picture was drawn.
  static constexpr std::chrono::seconds kLifetime{3600};
  // Codes held at most, and per client address.
  static constexpr std::size_t kCapacity = 10000;
  static constexpr std::size_t kPerAddress = 64;

  explicit VerificationCodes(const Clock& clock) : clock_(clock) {}

  // Remembers code for the client at address, in place of the code behind previousToken (the
  // token the client's cookie carries, if any); returns the new token.
  std::string Start(std::string_view code, std::string_view address = {},
                    std::string_view previousToken = {});
  // The code behind token while it lives.
  std::optional<std::string> Find(std::string_view token) const;
  // The code behind token, forgotten at once: of several logins that arrive together with
  // one token, only one gets the code.
  std::optional<std::string> Take(std::string_view token);
  std::size_t Count() const;

 private:
  struct Entry {
    std::string code;
    std::int64_t createdAt = 0;
    std::string address;
    std::list<std::string>::iterator inOrder;
    std::list<std::string>::iterator ofAddress;
  };
  void Forget(std::unordered_map<std::string, Entry>::iterator it);
  void ForgetExpired(std::int64_t now);
  // The oldest code of the address that holds the most.
  void ForgetOneOfTheLargestHolder();
  bool Expired(const Entry& entry, std::int64_t now) const;

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> codes_;
  std::list<std::string> order_;  // the tokens of codes_, oldest first
  std::unordered_map<std::string, std::list<std::string>> byAddress_;  // oldest first
};

}  // namespace floravin::server
