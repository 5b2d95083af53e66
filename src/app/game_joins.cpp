#include "app/game_joins.h"

#include "gamedata/player_profile.h"

namespace floravin {

StartupSteps ProgramStartupSteps() {
  StartupSteps steps;
  steps.loadProfile = LoadProfile;
  // steps.fetchOwnGarden: the own garden, with 基础_个人号码 and 基础_个人名称.
  // steps.loadFriendList: the friend list.
  return steps;
}

std::function<void(Session&)> ProgramStartWork() {
  // The work cycle's start (as the button 功能_开始工作 does) joins here.
  return {};
}

}  // namespace floravin
