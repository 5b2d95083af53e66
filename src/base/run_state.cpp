/*
 * Keeps a run's shared state behind mutexes: the phase is worked out on demand from a flag and a
 * count of sweeps, and the totals are held in an array indexed by the counter's enum value.
 */
#include "base/run_state.h"

#include <limits>

namespace floravin {

bool WorkState::Start() {
  std::lock_guard lock(mutex_);
  // Only the flag counts here, so a start while stopping succeeds and a sweep still running sees
  // the working phase again.
  if (working_) return false;
  working_ = true;
  return true;
}

bool WorkState::Stop() {
  std::lock_guard lock(mutex_);
  if (!working_) return false;
  working_ = false;
  return true;
}

void WorkState::SweepBegins() {
  std::lock_guard lock(mutex_);
  ++sweeps_;
}

void WorkState::SweepEnds() {
  std::lock_guard lock(mutex_);
  if (sweeps_ > 0) --sweeps_;
}

WorkPhase WorkState::Phase() const {
  std::lock_guard lock(mutex_);
  if (working_) return WorkPhase::kWorking;
  return sweeps_ > 0 ? WorkPhase::kStopping : WorkPhase::kIdle;
}

std::int64_t RunCounters::Add(RunCounter counter, std::int64_t amount,
                              const std::function<void(std::int64_t)>& show) {
  std::lock_guard lock(mutex_);
  std::int64_t& total = totals_[static_cast<std::size_t>(counter)];
  // The built-in stores the wrapped sum even on overflow, so it is overwritten: a total 5 below
  // the maximum plus 10 ends at the maximum.
  if (__builtin_add_overflow(total, amount, &total)) {
    total = amount < 0 ? std::numeric_limits<std::int64_t>::min()
                       : std::numeric_limits<std::int64_t>::max();
  }
  if (show) show(total);
  return total;
}

std::int64_t RunCounters::Value(RunCounter counter) const {
  std::lock_guard lock(mutex_);
  return totals_[static_cast<std::size_t>(counter)];
}

}  // namespace floravin
