/*
 * Draws uniform integers from one engine, locked because each draw changes its state.
 */
#include "base/random_source.h"

namespace floravin {

SystemRandom::SystemRandom() : engine_(std::random_device{}()) {}

std::int64_t SystemRandom::Between(std::int64_t low, std::int64_t high) {
  // The distribution requires low <= high.
  if (high <= low) return low;
  std::lock_guard lock(mutex_);
  return std::uniform_int_distribution<std::int64_t>(low, high)(engine_);
}

}  // namespace floravin
