#pragma once

#include <array>
#include <cstdint>

// How a plant grows, from the plant table the program carries: when each stage begins, how
// big the crop is, what harvesting it brings and whether it grows in water.
namespace floravin::server {

// The stage codes of a plot ("rosestate"): 1 种子, 2 小芽, 3 嫩叶, 4 花蕾, 5 成熟; 0 withered or
// nothing growing.
inline constexpr int kSeedStage = 1;
inline constexpr int kRipeStage = 5;

struct PlantGrowth {
  std::int64_t plantId = 0;
  std::int64_t seedId = 0;
  // Seconds from sowing at which stages 2, 3 and 4 begin and the plant is ripe (the table's
  // four stage minutes).
  std::array<std::int64_t, 4> stageStarts{};
  std::int64_t crop = 1;        // units a ripe plot holds (the table's yield, at least 1)
  std::int64_t experience = 0;  // experience for harvesting it
  std::int64_t charm = 0;       // charm for harvesting it
  bool water = false;           // grows only on water plots
  bool known = false;           // the plant table holds it

  std::int64_t RipeSeconds() const { return stageStarts[3]; }
  // The stage, 1 to 5, secondsSinceSowing after sowing (before sowing counts as stage 1).
  int StageAfter(std::int64_t secondsSinceSowing) const;
};

// The growth of a plant number. A number the table does not hold (known false; only tests
// and hand-made worlds plant such numbers) ripens after as many minutes as the number says,
// which is how the program times a plant its table lacks, with stages at the quarters and a
// crop of 1.
PlantGrowth GrowthOf(std::int64_t plantId);

// The water plants are the table's numbers 700 to 709 (千屈菜 700, 水葫芦 702, 香蒲 703,
// 水生美人蕉 704, 再力花 705, 水仙 706, 水生鸢尾 707, 荷花 708, 睡莲 709).
bool IsWaterPlant(std::int64_t plantId);

}  // namespace floravin::server
