#include "app/game_joins.h"

#include "base/main_window_controls.h"
#include "gamedata/player_profile.h"

namespace floravin {

StartupSteps ProgramStartupSteps() {
  StartupSteps steps;
  steps.loadProfile = LoadProfile;
  // steps.fetchOwnGarden: the own garden, with 基础_个人号码 and 基础_个人名称.
  // steps.loadFriendList: the friend list.
  return steps;
}

WorkSteps ProgramWorkSteps() {
  WorkSteps steps;
  steps.loadProfile = LoadProfile;
  // steps.fetchOwnGarden: the own garden, with 基础_个人号码 and 基础_个人名称.
  // steps.loadFriendList: the friend list.
  // steps.friendSweep: FriendSweep.
  // steps.trackerTick: TrackerTick.
  // steps.countDownGardens: the growing plots of both gardens, one second less.
  return steps;
}

void ProgramStartWork(SessionHost& host) {
  host.Dispatch(ControlInput{std::string(kStartWorkButton), ControlEvent::Clicked});
}

}  // namespace floravin
