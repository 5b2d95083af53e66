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
namespace floravin::server {

class VerificationCodes {
 public:
  // Codes are forgotten this long after their picture was drawn.
  static constexpr std::chrono::seconds kLifetime{3600};
  // Codes held at most; the oldest goes when a new one would pass this.
  static constexpr std::size_t kCapacity = 10000;

  explicit VerificationCodes(const Clock& clock) : clock_(clock) {}

  // Remembers code; returns its token.
  std::string Start(std::string_view code);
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
    std::list<std::string>::iterator inOrder;
  };
  void ForgetExpired(std::int64_t now);
  bool Expired(const Entry& entry, std::int64_t now) const;

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> codes_;
  std::list<std::string> order_;  // the tokens of codes_, oldest first
};

}  // namespace floravin::server
