#include "server/world/verification_codes.h"

#include <iterator>

#include "server/world/random_token.h"

namespace floravin::server {

std::string VerificationCodes::Start(std::string_view code) {
  std::string token = RandomText(32, "0123456789abcdef");
  const std::int64_t now = clock_.UnixSeconds();
  std::lock_guard lock(mutex_);
  ForgetExpired(now);
  while (codes_.size() >= kCapacity && !order_.empty()) {
    codes_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(token);
  codes_[token] = Entry{std::string(code), now, std::prev(order_.end())};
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
  const Entry entry = std::move(it->second);
  order_.erase(entry.inOrder);
  codes_.erase(it);
  if (Expired(entry, clock_.UnixSeconds())) return std::nullopt;
  return entry.code;
}

std::size_t VerificationCodes::Count() const {
  std::lock_guard lock(mutex_);
  return codes_.size();
}

bool VerificationCodes::Expired(const Entry& entry, std::int64_t now) const {
  return now - entry.createdAt >= kLifetime.count();
}

void VerificationCodes::ForgetExpired(std::int64_t now) {
  // Tokens are in the order they were made, so the expired ones are at the front.
  while (!order_.empty() && Expired(codes_.at(order_.front()), now)) {
    codes_.erase(order_.front());
    order_.pop_front();
  }
}

}  // namespace floravin::server
