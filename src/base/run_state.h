#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

// The state of a run that game work decides by and the window only shows: whether the run is
// at work, and the running totals of what it gained. Both are thread-safe; the buttons and
// the status bar are written from them, never read back.
//
//   if (!session.work.Start()) return;            // already working
//   session.window.SetEnabled(kStartWorkButton, false);
//   ...
//   while (...) { ...; if (session.work.StopRequested()) break; }   // a sweep's loop
namespace floravin {

// Idle until work starts; working until it is stopped; then stopping while a friend sweep
// begun before the stop still runs, and idle once no sweep runs.
enum class WorkPhase { kIdle, kWorking, kStopping };

class WorkState {
 public:
  // Idle or stopping → working. False, and nothing changes, when already working.
  bool Start();
  // Working → stopping while a sweep runs, idle otherwise. False when not working.
  bool Stop();
  // A friend sweep begins and ends (one call each, from the sweep's own thread). The last
  // sweep to end turns stopping into idle.
  void SweepBegins();
  void SweepEnds();

  WorkPhase Phase() const;
  bool Working() const { return Phase() == WorkPhase::kWorking; }
  // A running sweep's stop signal: anything but working (also before work ever started, so a
  // sweep run outside work stops after its first garden).
  bool StopRequested() const { return !Working(); }

 private:
  mutable std::mutex mutex_;
  bool working_ = false;
  int sweeps_ = 0;
};

// The run's running totals, counted from 0 when the run starts and never reset.
enum class RunCounter {
  kHarvestCount,  // 收获数量
  kHarvestValue,  // 收获总价
  kStealCount,    // 偷取数量
  kStealValue,    // 偷取总价
  kIncome,        // 整体收入
  kExperience,    // 获取经验: also what the care actions' experience cap reads
  kCharm,         // 获取魅力
};
inline constexpr int kRunCounterCount = 7;

class RunCounters {
 public:
  // Adds amount to counter in one step, held at the ends of the int64 range, and returns
  // the new total. show, when given, gets the new total in that same step: a view written
  // by it always ends showing the last total, however two threads interleave. show must not
  // touch these counters.
  std::int64_t Add(RunCounter counter, std::int64_t amount,
                   const std::function<void(std::int64_t)>& show = {});
  std::int64_t Value(RunCounter counter) const;

 private:
  mutable std::mutex mutex_;
  std::array<std::int64_t, kRunCounterCount> totals_{};
};

}  // namespace floravin
