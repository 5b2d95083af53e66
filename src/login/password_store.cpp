/*
 * Keeps a single password in memory, with a mutex around each access; an unavailable store loads
 * nothing and refuses Save and Clear.
 */
#include "login/password_store.h"

namespace floravin {

bool MemoryPasswordStore::Available() {
  std::lock_guard lock(mutex_);
  return available_;
}

std::optional<KeptPassword> MemoryPasswordStore::Load() {
  std::lock_guard lock(mutex_);
  if (!available_) return std::nullopt;
  return kept_;
}

bool MemoryPasswordStore::Save(std::string_view number, std::string_view password) {
  std::lock_guard lock(mutex_);
  if (!available_) return false;
  kept_ = KeptPassword{std::string(number), std::string(password)};
  return true;
}

bool MemoryPasswordStore::Clear() {
  std::lock_guard lock(mutex_);
  if (!available_) return false;
  kept_.reset();
  return true;
}

// Needs no check of available_: Save is refused while unavailable, so kept_ is empty then.
std::optional<KeptPassword> MemoryPasswordStore::Contents() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

}  // namespace floravin
