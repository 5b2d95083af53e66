/*
 * Buttons and timers decide when work is due; the functions in steps_ do it, mostly as keyed lane
 * tasks. A key lets a button and a timer ask for the same work without queueing it twice.
 * InstallTimers comes first, since StartWork, StopWork and ResumeAfterSignIn only change the
 * intervals of timers it added. sweepMissed_ carries a sweep lost to a lapsed login from the tick
 * or lane task that noticed it to ResumeAfterSignIn, which posts it again.
 */
#include "automation/work_cycle.h"

#include <algorithm>
#include <string>
#include <utility>

#include "window/main_window_controls.h"
#include "log/activity_log.h"
#include "text/text_ops.h"
#include "window/busy_hold.h"
#include "window/options.h"

namespace floravin {
namespace {

// Counts a friend sweep as running however it ends, so a stop waits for it (stopping).
class SweepRunning {
 public:
  explicit SweepRunning(WorkState& work) : work_(work) { work_.SweepBegins(); }
  // Runs also when the sweep throws; otherwise a stop would go on waiting for a sweep that is
  // gone.
  ~SweepRunning() { work_.SweepEnds(); }
  // A copy would report a second end for a single beginning.
  SweepRunning(const SweepRunning&) = delete;
  SweepRunning& operator=(const SweepRunning&) = delete;

 private:
  WorkState& work_;
};

}  // namespace

std::int64_t TimerIntervalMs(std::int64_t minutes) {
  if (minutes <= 0) return 0;
  // Held to the limit before multiplying, so the product stays far inside 64 bits: at most
  // 1,000,000,000 × 60000 = 60,000,000,000,000 ms. Five minutes give 300000.
  return std::min(minutes, kLongestIntervalMinutes) * 60000;
}

std::int64_t TimerIntervalMs(std::string_view minutesText) {
  return TimerIntervalMs(TextToInt(minutesText));
}

bool Working(const RunContext& session) { return session.work.Working(); }

bool StopRequested(const RunContext& session) { return session.work.StopRequested(); }

WorkCycle::WorkCycle(RunContext& session, TimerScheduler& timers, WorkSteps steps,
                     RandomSource& random)
    : session_(session), timers_(timers), steps_(std::move(steps)), random_(random) {}

void WorkCycle::InstallTimers() {
  timers_.Add(std::string(kFriendSweepTimer), 0, [this] { FriendSweepTick(); });
  timers_.Add(std::string(kOwnRefreshTimer), 0, [this] { OwnRefreshTick(); });
  timers_.Add(std::string(kFriendListTimer), 0, [this] { FriendListTick(); });
  timers_.Add(std::string(kKeepAliveTimer), kKeepAliveFirstMs, [this] { KeepAliveTick(); });
  timers_.Add(std::string(kTrackerTimer), kTrackerPeriodMs, [this] { TrackerTick(); });
}

void WorkCycle::RegisterButtons(InputRouter& router) {
  // Start and stop only change state, controls and intervals and post tasks, so they need no lane;
  // a stop queued behind lane work would reach the running sweep late.
  router.On(
      kStartWorkButton, ControlEvent::Clicked,
      [this](RunContext&, const ControlInput&) { StartWork(); }, InputRouter::Runs::AtOnce);
  router.On(
      kStopWorkButton, ControlEvent::Clicked,
      [this](RunContext&, const ControlInput&) { StopWork(); }, InputRouter::Runs::AtOnce);
  router.On(kRefreshOwnButton, ControlEvent::Clicked,
            [this](RunContext&, const ControlInput&) { RefreshOwnGarden(); });
}

void WorkCycle::StartWork() {
  WindowState& window = session_.window;
  // A second press ends here, before it could restart the timers' waits or log that a sweep is
  // still running.
  if (!session_.work.Start()) return;
  window.SetEnabled(kStartWorkButton, false);
  window.SetEnabled(kStopWorkButton, true);
  // An interval of 0 leaves its timer stopped: with 0 in the friend box, the sweep posted below is
  // not followed by timed ones.
  timers_.SetInterval(kFriendSweepTimer, TimerIntervalMs(WholeNumber(window, kFriendIntervalEdit)));
  timers_.SetInterval(kOwnRefreshTimer, TimerIntervalMs(WholeNumber(window, kOwnIntervalEdit)));
  timers_.SetInterval(kFriendListTimer, TimerIntervalMs(WholeNumber(window, kListIntervalEdit)));
  FriendSweepTick();
}

void WorkCycle::StopWork() {
  // The state changes before the controls, so a running sweep can see the stop at once. The sweep
  // is not waited for here; it leaves its loop by itself.
  session_.work.Stop();
  WindowState& window = session_.window;
  window.SetEnabled(kMainTabs, true);
  window.SetEnabled(kStartWorkButton, true);
  window.SetEnabled(kRefreshOwnButton, true);
  window.SetEnabled(kClearLogButton, true);
  window.SetEnabled(kStopWorkButton, false);
  timers_.SetInterval(kFriendSweepTimer, 0);
  timers_.SetInterval(kOwnRefreshTimer, 0);
  timers_.SetInterval(kFriendListTimer, 0);
}

void WorkCycle::RefreshOwnGarden() {
  const BusyHold busy(session_.window, BusyHold::kWindowLocked);
  if (steps_.fetchOwnGarden) steps_.fetchOwnGarden(session_);
  // The program may have begun to end, or the login may have lapsed, during the fetch, and a
  // profile request would then be wasted. After a lapse, ResumeAfterSignIn posts the whole refresh
  // again.
  if (session_.program.Ending() || session_.LoginLapsed()) return;
  if (steps_.loadProfile) steps_.loadProfile(session_);
}

bool WorkCycle::FriendSweepTick() {
  if (!steps_.friendSweep) return false;
  if (session_.LoginLapsed()) {
    sweepMissed_ = true;
    return false;
  }
  const bool posted = session_.lanes.PostUnique(Lane::Sweep, std::string(kFriendSweepTask), [this] {
    // Counted from when the lane starts the task, not from when it is posted, and until the lapse
    // check below is done.
    const SweepRunning running(session_.work);
    steps_.friendSweep(session_);
    // Cut short (or never begun) by a lapsed login: it runs again once signed in.
    if (session_.LoginLapsed()) sweepMissed_ = true;
  });
  // Refused also once the lanes have stopped (the program is ending): nothing to tell then.
  if (!posted && session_.lanes.Running(Lane::Sweep, kFriendSweepTask)) {
    session_.log.LogActivity(kSweepStillRunningMessage);
  }
  return posted;
}

void WorkCycle::OwnRefreshTick() {
  // Unlike a sweep, a skipped refresh needs no flag: ResumeAfterSignIn posts one in any case.
  if (session_.LoginLapsed()) return;
  // Keyed like the button, so a tick and a press never queue the same refresh twice.
  session_.lanes.PostUnique(Lane::Interactive, std::string(kRefreshOwnButton),
                            [this] { RefreshOwnGarden(); });
}

void WorkCycle::FriendListTick() {
  if (!steps_.loadFriendList || session_.LoginLapsed()) return;
  // This key differs from the sweep's, so a reload due during a sweep queues behind it instead of
  // being refused.
  session_.lanes.PostUnique(Lane::Sweep, std::string(kFriendListTimer),
                            [this] { steps_.loadFriendList(session_); });
}

void WorkCycle::KeepAliveTick() {
  if (!Working(session_) && steps_.fetchOwnGarden && !session_.LoginLapsed()) {
    session_.lanes.PostUnique(Lane::Interactive, std::string(kKeepAliveTimer),
                              [this] { steps_.fetchOwnGarden(session_); });
  }
  // Drawn even when nothing was fetched, so the timer goes on through work and lapses, and an idle
  // run gets its next tick within two minutes of a stop.
  timers_.SetInterval(kKeepAliveTimer, random_.Between(kKeepAliveShortestMs, kKeepAliveLongestMs));
}

void WorkCycle::TrackerTick() {
  if (!steps_.trackerTick) return;
  // A tick refused because the last one is still sending steals is not made up for: the rows lose
  // one second per tick that runs, so slow steals hold the countdown back.
  session_.lanes.PostUnique(Lane::Tracker, std::string(kTrackerTimer),
                            [this] { steps_.trackerTick(session_); });
}

// LoginLapseHandling::Handle calls this after clearing the lapse; any earlier, the ticks below
// would return without posting. Handle is itself a task on Lane::Sweep, so a list reload or sweep
// posted here waits until it is over.
void WorkCycle::ResumeAfterSignIn() {
  // The profile (and the own garden) as the new login sees them.
  session_.lanes.PostUnique(Lane::Interactive, std::string(kRefreshOwnButton),
                            [this] { RefreshOwnGarden(); });
  // A lapse met by the start-up left the friend list unloaded.
  const bool noFriends =
      session_.records.friends.Read([](const FriendList& list) { return list.groups.empty(); });
  // Posted ahead of the missed sweep on the same lane, so the sweep finds the friends loaded.
  if (noFriends) FriendListTick();
  // Read and cleared before the working test, so a sweep missed before the user stopped is dropped
  // and does not turn up after some later lapse.
  const bool missed = sweepMissed_.exchange(false);
  if (!Working(session_)) return;
  for (std::string_view timer : {kFriendSweepTimer, kOwnRefreshTimer, kFriendListTimer}) {
    // Setting the same interval again restarts the wait; a timer at 0 stays stopped.
    timers_.SetInterval(timer, timers_.Interval(timer));
  }
  if (missed) FriendSweepTick();
}

}  // namespace floravin
