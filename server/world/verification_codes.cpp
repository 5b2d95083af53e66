/*
 * Keeps three structures in step under one mutex: the map from token to entry, a list of all
 * tokens by age, and a list of tokens per address. Start makes room before it inserts: expired
 * codes go first, then the one behind the previous token, then the address's oldest, then the
 * oldest of the largest holder. Each entry carries its iterators into both lists, so Forget,
 * through which every removal goes, unlinks it without a search.
 */
#include "server/world/verification_codes.h"

#include <iterator>

#include "server/world/random_token.h"

namespace floravin::server {

std::string VerificationCodes::Start(std::string_view code, std::string_view address,
                                     std::string_view previousToken) {
  std::string token = RandomText(32, "0123456789abcdef");
  const std::int64_t now = clock_.UnixSeconds();
  std::lock_guard lock(mutex_);
  ForgetExpired(now);
  if (!previousToken.empty()) {
    if (const auto it = codes_.find(std::string(previousToken)); it != codes_.end()) Forget(it);
  }
  // The address is looked up again after each removal, because Forget erases a list it has emptied
  // and the old iterator would dangle.
  for (auto held = byAddress_.find(std::string(address));
       held != byAddress_.end() && held->second.size() >= kPerAddress;
       held = byAddress_.find(std::string(address))) {
    Forget(codes_.find(held->second.front()));
  }
  while (codes_.size() >= kCapacity) ForgetOneOfTheLargestHolder();
  // Taken only after the trimming above, which may have erased this address's list; here it is
  // made anew if needed.
  std::list<std::string>& mine = byAddress_[std::string(address)];
  order_.push_back(token);
  mine.push_back(token);
  codes_[token] = Entry{std::string(code), now, std::string(address), std::prev(order_.end()),
                        std::prev(mine.end())};
  return token;
}

std::optional<std::string> VerificationCodes::Find(std::string_view token) const {
  std::lock_guard lock(mutex_);
  const auto it = codes_.find(std::string(token));
  if (it == codes_.end() || Expired(it->second, clock_.UnixSeconds())) return std::nullopt;
  return it->second.code;
}

std::optional<std::string> VerificationCodes::Take(std::string_view token) {
  std::lock_guard lock(mutex_);
  const auto it = codes_.find(std::string(token));
  if (it == codes_.end()) return std::nullopt;
  // Expiry is judged and the code moved out before Forget, which destroys the entry. An expired
  // token is thus removed too, though the caller gets nothing.
  const bool expired = Expired(it->second, clock_.UnixSeconds());
  std::string code = std::move(it->second.code);
  Forget(it);
  if (expired) return std::nullopt;
  return code;
}

std::size_t VerificationCodes::Count() const {
  std::lock_guard lock(mutex_);
  return codes_.size();
}

bool VerificationCodes::Expired(const Entry& entry, std::int64_t now) const {
  // The end is exclusive: a code made at 1000 is found at 4599 and expired at 4600.
  return now - entry.createdAt >= kLifetime.count();
}

// it must point to a live entry. The map entry goes last, since its address and list iterators are
// needed until then.
void VerificationCodes::Forget(std::unordered_map<std::string, Entry>::iterator it) {
  Entry& entry = it->second;
  order_.erase(entry.inOrder);
  const auto holder = byAddress_.find(entry.address);
  holder->second.erase(entry.ofAddress);
  if (holder->second.empty()) byAddress_.erase(holder);
  codes_.erase(it);
}

void VerificationCodes::ForgetExpired(std::int64_t now) {
  // Tokens are in the order they were made, so the expired ones are at the front.
  while (!order_.empty() && Expired(codes_.at(order_.front()), now)) {
    Forget(codes_.find(order_.front()));
  }
}

// Needs at least one held code, which the capacity check in Start ensures. Among equal holders the
// first one met gives way.
void VerificationCodes::ForgetOneOfTheLargestHolder() {
  auto largest = byAddress_.end();
  for (auto it = byAddress_.begin(); it != byAddress_.end(); ++it) {
    if (largest == byAddress_.end() || it->second.size() > largest->second.size()) largest = it;
  }
  Forget(codes_.find(largest->second.front()));
}

}  // namespace floravin::server
