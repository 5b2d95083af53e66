/*
 * Fills the step tables with the game functions and leaves it to their users when each step runs.
 * Own garden, profile and friend list use the same functions in both tables, so a refresh during
 * work does what start-up did.
 */
#include "program/game_joins.h"

#include "automation/friend_sweep.h"
#include "automation/garden_countdown.h"
#include "automation/ripening_tracker.h"
#include "window/main_window_controls.h"
#include "gamedata/friend_list.h"
#include "gamedata/player_profile.h"
#include "garden/garden_fetch.h"

namespace floravin {

StartupSteps ProgramStartupSteps() {
  StartupSteps steps;
  steps.loadProfile = LoadProfile;
  steps.fetchOwnGarden = [](RunContext& session) { FetchOwnGarden(session); };
  steps.loadFriendList = LoadFriendList;
  return steps;
}

WorkSteps ProgramWorkSteps() {
  WorkSteps steps;
  steps.fetchOwnGarden = [](RunContext& session) { FetchOwnGarden(session); };
  steps.loadProfile = LoadProfile;
  steps.loadFriendList = LoadFriendList;
  steps.friendSweep = FriendSweep;
  steps.trackerTick = TrackerTick;
  steps.countDownGardens = CountDownGardens;
  return steps;
}

void ProgramStartWork(RunHost& host) {
  // Goes through the host's dispatch as a click, so starting has no separate path here.
  host.Dispatch(ControlInput{std::string(kStartWorkButton), ControlEvent::Clicked});
}

}  // namespace floravin
