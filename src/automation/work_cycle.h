#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "base/input_router.h"
#include "base/random_source.h"
#include "base/run_context.h"
#include "base/timer_scheduler.h"
#include "window/window_state.h"

// The work cycle: 开始工作 and 停止工作 with the buttons as the work state, the timers that
// repeat the work while it is on (friend sweep, own-garden refresh, friend-list reload), the
// keep-alive that uses the login while it is off, and the ripening tracker's once-a-second
// tick. Timer ticks only post work to a lane: the friend sweep and the list reload run on
// Lane::Sweep, the refresh and the keep-alive on Lane::Interactive, the tracker on
// Lane::Tracker. A tick whose earlier work is still queued or running posts nothing, and so
// does every tick but the tracker's while the login has lapsed (session.LoginLapsed()).
namespace floravin {

// The keep-alive's first tick comes a minute after the window opens, each later one after a
// fresh random draw from the two ends below (both included).
inline constexpr std::int64_t kKeepAliveFirstMs = 60000;
inline constexpr std::int64_t kKeepAliveShortestMs = 60000;
inline constexpr std::int64_t kKeepAliveLongestMs = 120000;
inline constexpr std::int64_t kTrackerPeriodMs = 1000;

// The longest interval an interval box can ask for, in minutes (about 1900 years): anything
// larger (a settings file can hold any number) is held here, a timer that never comes.
inline constexpr std::int64_t kLongestIntervalMinutes = 1'000'000'000;

// The sweep's task key on Lane::Sweep: 开始工作's sweep and the friend timer's share it, so
// that one sweep runs at a time.
inline constexpr std::string_view kFriendSweepTask = kFriendSweepTimer;
// Logged when a sweep is due while the last one is still queued or running.
inline constexpr std::string_view kSweepStillRunningMessage = "上一轮扫描好友尚未结束,本次跳过";

// The game work the cycle calls, provided by the garden and tracker code. A step left empty is
// skipped (its timers still tick and post nothing).
struct WorkSteps {
  // The user's own garden (基础_个人号码, 基础_个人名称), listed; while 自身_成熟守护 is
  // ticked its growing plots become the tracker's own rows (garden/own_guard.h).
  // RefreshOwnGarden's first step and the keep-alive's request; runs on Lane::Interactive.
  std::function<void(RunContext&)> fetchOwnGarden;
  // Profile, warehouse and seed package (and the roses, when 辅助_自动送花 is ticked):
  // RefreshOwnGarden's second step.
  std::function<void(RunContext&)> loadProfile;
  // The friend list, reloaded by 时钟_扫描列表 on Lane::Sweep (never in the middle of a sweep).
  std::function<void(RunContext&)> loadFriendList;
  // One whole friend sweep, on Lane::Sweep. It reads StopRequested(session) after each
  // fetched friend and leaves its loop when it is true (side features, sort and summary still
  // run), and session.program.Ending() between requests (then it ends at once).
  std::function<void(RunContext&)> friendSweep;
  // One tick of the ripening tracker (count down every row, steal at 1, 0 and -1, drop the
  // rows that are done), on Lane::Tracker once a second; a tick never overlaps the last.
  std::function<void(RunContext&)> trackerTick;
  // The first step of the clock's tick (automation/clock_tick.h): take one second off the
  // remaining time of every growing plot of both gardens, the user's own and the friend's
  // shown last (their records and 基础_我的农场 / 好友_好友农场 column 9, "N 秒" while N > 0).
  // Runs on the timer thread: in memory only, quick, never on the network.
  std::function<void(RunContext&)> countDownGardens;
};

// A timer interval from an interval box's minutes (WholeNumber, window/options.h: 0 for an
// empty or non-numeric text) × 60000 ms; 0 (stopped) for 0 or less. Minutes past
// kLongestIntervalMinutes count as that many.
std::int64_t TimerIntervalMs(std::int64_t minutes);
// The same from the box's text.
std::int64_t TimerIntervalMs(std::string_view minutesText);

// Whether the run is working (session.work; 功能_开始工作 disabled is its view).
bool Working(const RunContext& session);
// A running sweep's stop signal: the run is not working (stopped, or never started).
bool StopRequested(const RunContext& session);

// The work cycle of one signed-in run, on its session's timers. The session, the timers and
// the random source must outlive it; the timers must be stopped and the lanes shut down
// before it goes.
class WorkCycle {
 public:
  WorkCycle(RunContext& session, TimerScheduler& timers, WorkSteps steps, RandomSource& random);
  WorkCycle(const WorkCycle&) = delete;
  WorkCycle& operator=(const WorkCycle&) = delete;

  // Adds the cycle's timers to the scheduler: the three work timers stopped, the keep-alive
  // due in kKeepAliveFirstMs, the tracker every kTrackerPeriodMs.
  void InstallTimers();
  // 功能_开始工作 → StartWork and 功能_停止工作 → StopWork, at once on the reporting thread;
  // 功能_刷新农场 → RefreshOwnGarden on the interactive lane.
  void RegisterButtons(InputRouter& router);

  // Start button: the run's work state to working, then its view: disables the start
  // button, enables the stop button; arms the three work timers from the
  // interval boxes (the first tick one whole interval later) and posts one sweep at once.
  // Nothing while already working.
  void StartWork();
  // Stop button: the run's work state to stopping (idle once no sweep runs), the running
  // sweep's stop signal; then enables 选择夹1, 功能_开始工作, 功能_刷新农场 and 功能_清理日志,
  // disables 功能_停止工作 and stops the three work timers. The
  // keep-alive, tracker and clock timers go on.
  void StopWork();
  // Busy strip held and window locked (window/busy_hold.h); own garden; profile; both let go
  // (also when a step throws; a sweep under way keeps its strip). On the calling thread: a
  // task of the interactive lane.
  void RefreshOwnGarden();

  // The timers' ticks (called by the scheduler; public for tests).
  // Friend timer (and StartWork): posts a sweep on Lane::Sweep; a sweep still queued or
  // running is left alone and kSweepStillRunningMessage logged. True when one was posted.
  bool FriendSweepTick();
  void OwnRefreshTick();
  void FriendListTick();
  // Fetches the own garden (on the interactive lane) only while idle, then draws the next
  // interval.
  void KeepAliveTick();
  void TrackerTick();

  // After a new login that followed a lapse: the own garden and the profile are refreshed
  // (on the interactive lane), and the friend list is loaded when none is known (a lapse
  // met during the start-up left it unloaded); while working, the three work timers are re-armed
  // from now with the intervals they had, and a sweep that the lapse cut short, or that fell due
  // during it, is posted at once. Call it once the session's LoginLapse is cleared.
  void ResumeAfterSignIn();

 private:
  RunContext& session_;
  TimerScheduler& timers_;
  const WorkSteps steps_;
  RandomSource& random_;
  // A sweep was cut short, or fell due, while the login was lapsed.
  std::atomic<bool> sweepMissed_{false};
};

}  // namespace floravin
