#pragma once

#include <cstdint>
#include <optional>

#include "server/routes/answer.h"
#include "server/world/world.h"

// What the garden page shows of the signed-in player at one moment: the profile figures and
// every plot, as one JSON object that the page reads both inside itself (its first picture)
// and from /garden.json (every refresh). Texts are ready to show (Chinese); times are
// seconds from that moment, so the page counts them down on its own clock whatever the
// server's clock says.
//
//   {"result":0,"resultstr":"操作成功","servertime":"2024-05-01 08:00:00",
//    "player":{"uin":10001,"nickname":"花匠","gold":1000,
//              "experience":12,"experienceLevel":1,"experienceNext":20,
//              "charm":0,"charmLevel":0,"charmNext":5},
//    "plots":[{"no":1,"water":false,"phase":"growing","plant":216,"name":"牵牛花",
//              "stage":2,"stageName":"小芽","needs":["有虫"],"nextStageIn":5400,
//              "ripeIn":27000,"witherIn":0,"crop":0,"stolen":0,"left":0,"note":""}, ...]}
//
// phase is "empty", "growing", "ripe" or "withered"; nextStageIn, ripeIn and witherIn are 0
// where they do not apply; a *Next figure is 0 when the points are past the last level.
namespace floravin::server {

// The stage names of the page, by stage code (1 to 5), and of withered and empty plots.
inline constexpr std::string_view kStageNames[] = {"枯萎", "种子", "小芽", "嫩叶", "花蕾", "成熟"};
inline constexpr std::string_view kEmptyLandName = "空地";
inline constexpr std::string_view kEmptyWaterName = "水地";
// The needs of a growing plant, in the order of Need.
inline constexpr std::string_view kNeedNames[] = {"有虫", "缺阳光", "有杂草"};

// The state of uin's garden at now (brought up to now first, as a garden call does); none
// when there is no such account or the world cannot be read.
std::optional<Answer> GardenPageState(World& world, std::int64_t uin, std::int64_t now);

}  // namespace floravin::server
