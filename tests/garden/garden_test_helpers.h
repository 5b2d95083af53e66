#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/game_records.h"
#include "window/window_state.h"
#include "server/http/request_record.h"
#include "text/text_ops.h"

// Small helpers of the garden tests: the game calls a server received, the settings page's
// garden options set at once, and a tracker row.
namespace floravin::test {

// Every game call received, as "<cgi name> <body>", oldest first.
inline std::vector<std::string> GameCalls(const server::RequestRecord& requests) {
  std::vector<std::string> calls;
  for (const auto& request : requests.All()) {
    if (request.path.starts_with("/cgi-bin/")) {
      calls.push_back(request.path.substr(9) + " " + request.body);
    }
  }
  return calls;
}

// The check boxes that gate the garden work.
inline const std::vector<std::string>& GardenBoxes() {
  static const std::vector<std::string> boxes = {
      "自身_自动摘取", "好友_自动摘取", "自身_自动播种", "自身_自动买种", "自身_自动杀虫",
      "好友_自动杀虫", "自身_自动阳光", "好友_自动阳光", "自身_自动锄草", "好友_自动锄草",
      "好友_自动经验", "自身_自动出售", "自身_成熟守护"};
  return boxes;
}

// Clears every garden box, then ticks those named.
inline void TickOnly(WindowState& window, const std::vector<std::string>& ticked) {
  for (const std::string& box : GardenBoxes()) window.SetChecked(box, false);
  for (const std::string& box : ticked) window.SetChecked(box, true);
}

// A tracker row for plot plotNo of the friend 阿花 (20002), with 牵牛花 sown at 06:20 and ripe
// at 16:20 on 2024-05-01, due in seconds.
inline TrackerRow FriendTrackerRow(std::int64_t plotNo, std::int64_t seconds) {
  TrackerRow row;
  row.friendName = "阿花";
  row.friendNumber = 20002;
  row.plantName = "牵牛花";
  row.plotNo = plotNo;
  row.sownAt = "2024-05-0106:20:00";
  row.ripeAt = "2024-05-01 16:20:00";
  row.secondsLeft = seconds;
  return row;
}

// The sowing choice offering 牵牛花 (216) and 红玫瑰 (21), the first selected.
inline void OfferSowingPlants(WindowState& window) {
  window.AddComboItem("自身_播种设置", {"牵牛花", 216});
  window.AddComboItem("自身_播种设置", {"红玫瑰", 21});
  window.SetIndex("自身_播种设置", 0);
}

}  // namespace floravin::test
