/*
 * Performs one care action on one plot and books its result. The experience a success earns goes
 * to the run's counter, which the cap check reads before the next action, and to the profile
 * figures.
 */
#include "garden/care_action.h"

#include <string>

#include "gamedata/player_profile.h"
#include "garden/status_counters.h"
#include "log/activity_log.h"
#include "net/game_call.h"
#include "text/text_ops.h"

namespace floravin {

std::string_view CareLabel(CareAction action) {
  switch (action) {
    case CareAction::kRemovePests:
      return "杀虫子";
    case CareAction::kGiveSunshine:
      return "晒太阳";
    case CareAction::kPullWeeds:
      // Leaves for the return below the switch, which also covers a value outside the enumerators,
      // so every path returns a label.
      break;
  }
  return "锄杂草";
}

void CarePlot(RunContext& session, const GardenOwner& owner, std::int64_t plotNo, CareAction action) {
  const std::string plot = std::to_string(plotNo);
  const std::string whose = owner.name + " (" + std::to_string(owner.number) + ") 第 " + plot +
                            " 块地, " + std::string(CareLabel(action));
  // The check comes before the request and looks only at what is already counted: at 499 the
  // action still goes out, and its gain may carry the counter past 500.
  if (session.window.Checked(kExperienceCapBox) &&
      session.counters.Value(RunCounter::kExperience) >= kExperienceCap) {
    session.log.LogActivity("经验已满,停止为 " + whose);
    return;
  }
  std::string fields = "benew0908=1&actiontype=" + std::to_string(static_cast<int>(action)) +
                       "&soilno=" + plot;
  // The own garden is addressed by leaving frienduin out.
  if (!owner.own) fields += "&frienduin=" + std::to_string(owner.number);
  const GameAnswer answer = GameCall(session, "rosary0904_plant_action", fields);
  if (!answer.Succeeded()) {
    session.log.LogActivity("帮好友 " + whose + " 失败!");
    return;
  }
  const std::string experience = answer.Field("addexperice");
  AddToCounter(session, RunCounter::kExperience, TextToInt(experience));
  ChangeProfileFigures(session, {0, TextToInt(experience), 0, std::nullopt});
  session.Count(RunEvent::kCare, 1, 0);
  session.log.LogActivity("帮好友 " + whose + " 增加: " + experience + " 经验!");
}

}  // namespace floravin
