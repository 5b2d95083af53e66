#pragma once

#include <cstdint>
#include <mutex>
#include <random>

namespace floravin {

// Where the program's random numbers come from, so that tests can fix them.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A whole number from low to high, both ends included (low when high < low).
  virtual std::int64_t Between(std::int64_t low, std::int64_t high) = 0;
};

// Uniform numbers from a generator seeded once from the system's entropy; thread-safe.
class SystemRandom final : public RandomSource {
 public:
  SystemRandom();
  std::int64_t Between(std::int64_t low, std::int64_t high) override;

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;
};

}  // namespace floravin
