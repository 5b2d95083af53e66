/*
 * A locked flag lets one report through to the handler until the next sign-in clears it.
 */
#include "base/login_lapse.h"

#include <utility>

namespace floravin {

void LoginLapse::SetHandler(Handler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

bool LoginLapse::Report(const std::string& what, const std::string& answer) {
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    if (lapsed_) return false;
    lapsed_ = true;
    // Copied so the call happens outside the lock; the handler can then use this object without
    // deadlocking.
    handler = handler_;
  }
  if (handler) handler(what, answer);
  return true;
}

bool LoginLapse::Lapsed() const {
  std::lock_guard lock(mutex_);
  return lapsed_;
}

void LoginLapse::SignedInAgain() {
  std::lock_guard lock(mutex_);
  lapsed_ = false;
}

}  // namespace floravin
