#include "app/game_joins.h"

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

std::function<void(Session&)> ProgramStartWork() {
  // The work cycle's start (as the button 功能_开始工作 does) joins here.
  return {};
}

}  // namespace floravin
