#include "app/game_joins.h"

#include "base/main_window_controls.h"
#include "gamedata/friend_list.h"
#include "gamedata/player_profile.h"
#include "garden/garden_fetch.h"

namespace floravin {

StartupSteps ProgramStartupSteps() {
  StartupSteps steps;
  steps.loadProfile = LoadProfile;
  steps.fetchOwnGarden = [](Session& session) { FetchOwnGarden(session); };
  steps.loadFriendList = LoadFriendList;
  return steps;
}

WorkSteps ProgramWorkSteps() {
  WorkSteps steps;
  steps.fetchOwnGarden = [](Session& session) { FetchOwnGarden(session); };
  steps.loadProfile = LoadProfile;
  steps.loadFriendList = LoadFriendList;
  // steps.friendSweep: FriendSweep.
  // steps.trackerTick: TrackerTick.
  // steps.countDownGardens: the growing plots of both gardens, one second less.
  return steps;
}

void ProgramStartWork(SessionHost& host) {
  host.Dispatch(ControlInput{std::string(kStartWorkButton), ControlEvent::Clicked});
}

}  // namespace floravin
