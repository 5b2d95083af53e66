#pragma once

#include <cstdint>
#include <string_view>

#include "base/run_context.h"
#include "window/window_state.h"
#include "garden/garden_owner.h"
#include "garden/hoe_sow.h"

// Taking the crop of a ripe plot: a harvest on the user's own plot, a steal on a friend's.
namespace floravin {

// Sends the harvest (own garden) or the steal (a friend's) of plot plotNo; true when the
// answer holds "操作成功".
//  - A steal adds stealcount to 偷取数量 and stealcount × the plant's sell price to 偷取总价
//    and 整体收入, then logs "偷取好友 " + name + " (" + number + ") 第 " + plotNo +
//    " 块地的 " + plant name + " 数量: " + stealcount, then sells the crop while
//    自身_自动出售 is ticked.
//  - A harvest adds igainrosecount to 收获数量, its value to 收获总价 and 整体收入, addexperice
//    to 获取经验 and addcharm to 获取魅力, logs "摘取自己,第 " + plotNo + " 块地的 " +
//    plant name + " 数量: " + count + " 魅力: +" + charm + " 经验: +" + experience +
//    " 总数量: " + the warehouse total, sells the crop while 自身_自动出售 is ticked, and then
//    hoes the plot (kind says which soil it is, for the sowing that may follow the hoe).
//  - A refusal, of either, logs "偷取好友 " + name + " (" + number + ") 第 " + plotNo +
//    " 块地,原因: " + the server's reason and changes nothing else.
// A plant the plant table lacks is named and priced by its number. Blocks on the network.
bool HarvestOrSteal(RunContext& session, const GardenOwner& owner, std::int64_t plotNo,
                    PlotKind kind = PlotKind::kLand);

}  // namespace floravin
