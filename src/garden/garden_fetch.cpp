#include "garden/garden_fetch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "window/main_window_controls.h"
#include "garden/garden_answer.h"
#include "garden/garden_view.h"
#include "garden/plot_rules.h"
#include "garden/tracker_rows.h"
#include "log/activity_log.h"
#include "net/game_call.h"

namespace floravin {
namespace {

std::string FailureLine(const GardenOwner& owner, const GameAnswer& answer) {
  std::string line = owner.own ? "读取自己的花园失败: "
                               : "读取好友 " + owner.name + " (" + std::to_string(owner.number) +
                                     ") 的花园失败: ";
  if (answer.Text().empty()) return line + "服务器没有应答!";
  // A refusal says why; an answer that claims success but holds no garden is garbled.
  const std::string reason = answer.Succeeded() ? std::string() : answer.FailureReason();
  return line + (reason.empty() ? "服务器的应答无法读取!" : reason);
}

void NoteGrowingPlots(RunContext& session, const GardenOwner& owner,
                      const std::vector<PlotState>& plots) {
  for (const PlotState& plot : plots) {
    if (auto row = TrackerRowFor(owner, plot)) AppendTrackerRow(session, std::move(*row));
  }
}

}  // namespace

bool FetchGarden(RunContext& session, const GardenOwner& owner, bool trackRipening) {
  WindowState& window = session.window;
  window.SetProgressValue(kCurrentProgress, 0);
  // The friend page says whose garden it shows (or is about to show).
  if (!owner.own)
    window.SetText(kFriendGardenOwnerLabel, FriendGardenCaption(owner.name, owner.number));
  const GameAnswer answer =
      owner.own ? GameCall(session, "rosary0908_get_plant_info_self", "")
                : GameCall(session, "rosary0908_get_plant_info_friend",
                           "selforfriend=1&benew0908=1&frienduin=" + std::to_string(owner.number));

  auto& record = owner.own ? session.records.ownGarden : session.records.friendGarden;
  const std::string_view list = owner.own ? kOwnGardenList : kFriendGardenList;
  const auto show = [&window, list](const std::vector<PlotState>& plots) {
    ShowGarden(window, list, plots);
  };
  std::optional<std::vector<PlotState>> plots;
  if (!answer.Text().empty()) plots = ReadGardenAnswer(answer.Document());
  if (!plots) {
    record.Set({}, show);
    session.log.LogActivity(FailureLine(owner, answer));
    return false;
  }

  // The answer is read at once: the bar ends full (a bar of no steps would show "busy").
  const int count = std::max(static_cast<int>(plots->size()), 1);
  window.SetProgressMaximum(kCurrentProgress, count);
  window.SetProgressValue(kCurrentProgress, count);
  record.Set(*plots, show);
  // A friend skipped while the garden was on its way gets no rows either.
  const bool skipped = session.records.skippedFriends.Read(
      [&owner](const SkippedFriends& friends) { return friends.Has(owner.number); });
  if (trackRipening && !owner.own && !skipped) NoteGrowingPlots(session, owner, *plots);

  ApplyPlotRules(session, *plots, owner);
  ApplyCareRules(session, *plots, owner);
  return true;
}

bool FetchGarden(RunContext& session, std::int64_t number, std::string_view name,
                 bool trackRipening) {
  return FetchGarden(session, GardenOwnerOf(session, number, name), trackRipening);
}

bool FetchOwnGarden(RunContext& session) { return FetchGarden(session, OwnGardenOwner(session)); }

}  // namespace floravin
