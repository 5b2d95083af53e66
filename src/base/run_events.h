#pragma once

#include <cstdint>

// What game work tells the run's statistics: each action that brought goods, gold or help,
// and the player's figures whenever the profile is read. The front end decides where they go
// (log/run_statistics.h keeps them in the data folder).
namespace floravin {

enum class RunEvent {
  kHarvest = 0,  // own crop harvested: units, their worth
  kSteal = 1,    // a friend's crop stolen from: units, their worth
  kSale = 2,     // goods sold: units, the gold they brought
  kCare = 3,     // a pest, shade or weed seen to: 1, 0
};

class RunEvents {
 public:
  virtual ~RunEvents() = default;
  virtual void Count(RunEvent event, std::int64_t units, std::int64_t gold) = 0;
  virtual void Figures(std::int64_t gold, std::int64_t experience, std::int64_t charm) = 0;
};

}  // namespace floravin
