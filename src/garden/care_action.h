#pragma once

#include <cstdint>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"
#include "garden/garden_owner.h"

// Seeing to a plant's needs, on the user's own plots and on friends' alike.
namespace floravin {

// The experience counter stands at the cap from this value on.
inline constexpr std::int64_t kExperienceCap = 500;

// The action number is the request's actiontype.
enum class CareAction {
  kRemovePests = 1,  // "杀虫子", for 虫
  kGiveSunshine = 2,  // "晒太阳", for 阴
  kPullWeeds = 3,    // "锄杂草", for 草
};

std::string_view CareLabel(CareAction action);

// One care action on plot plotNo of owner's garden. While 好友_自动经验 is ticked and the run's
// 获取经验 counter (session.counters) stands at 500 or more, nothing is sent and "经验已满,停止为 " + name + " (" + number +
// ") 第 " + plotNo + " 块地, " + label is logged. Otherwise success adds addexperice to
// 获取经验 and logs "帮好友 " + name + " (" + number + ") 第 " + plotNo + " 块地, " + label +
// " 增加: " + addexperice + " 经验!"; a refusal logs "帮好友 " + name + " (" + number +
// ") 第 " + plotNo + " 块地, " + label + " 失败!". The lines read "帮好友" on the own
// garden too. Blocks on the network.
void CarePlot(RunContext& session, const GardenOwner& owner, std::int64_t plotNo, CareAction action);

}  // namespace floravin
