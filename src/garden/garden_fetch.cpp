#include "garden/garden_fetch.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "window/main_window_controls.h"
#include "garden/garden_answer.h"
#include "garden/garden_view.h"
#include "garden/own_guard.h"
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

// The friend page says whose garden it shows (or is about to show).
void NameFriendGarden(WindowState& window, const GardenOwner& owner) {
  if (!owner.own)
    window.SetText(kFriendGardenOwnerLabel, FriendGardenCaption(owner.name, owner.number));
}

// Asks the game for owner's garden.
GameAnswer AskForGarden(RunContext& session, const GardenOwner& owner) {
  return owner.own ? GameCall(session, "rosary0908_get_plant_info_self", "")
                   : GameCall(session, "rosary0908_get_plant_info_friend",
                              "selforfriend=1&benew0908=1&frienduin=" +
                                  std::to_string(owner.number));
}

// The plots the answer lists; none when there is no answer or it holds no garden.
std::optional<std::vector<PlotState>> ReadPlots(const GameAnswer& answer) {
  std::optional<std::vector<PlotState>> plots;
  if (!answer.Text().empty()) plots = ReadGardenAnswer(answer.Document());
  return plots;
}

// Makes plots owner's garden record, shown in the owner's garden list.
void ListGarden(RunContext& session, const GardenOwner& owner,
                const std::vector<PlotState>& plots) {
  WindowState& window = session.window;
  auto& record = owner.own ? session.records.ownGarden : session.records.friendGarden;
  const std::string_view list = owner.own ? kOwnGardenList : kFriendGardenList;
  record.Set(plots, [&window, list](const std::vector<PlotState>& shown) {
    ShowGarden(window, list, shown);
  });
}

// The answer is read at once: the bar ends full (a bar of no steps would show "busy").
void FillProgressBar(WindowState& window, std::size_t plotCount) {
  const int count = std::max(static_cast<int>(plotCount), 1);
  window.SetProgressMaximum(kCurrentProgress, count);
  window.SetProgressValue(kCurrentProgress, count);
}

// Notes the growing plots of a friend's garden in the ripening tracker. A friend skipped
// while the garden was on its way gets no rows either.
void TrackRipening(RunContext& session, const GardenOwner& owner,
                   const std::vector<PlotState>& plots) {
  const bool skipped = session.records.skippedFriends.Read(
      [&owner](const SkippedFriends& friends) { return friends.Has(owner.number); });
  if (!owner.own && !skipped) NoteGrowingPlots(session, owner, plots);
}

}  // namespace

GameAnswer RequestGarden(RunContext& session, const GardenOwner& owner) {
  return AskForGarden(session, owner);
}

bool FetchGarden(RunContext& session, const GardenOwner& owner, bool trackRipening) {
  session.window.SetProgressValue(kCurrentProgress, 0);
  NameFriendGarden(session.window, owner);
  return ListGardenAnswer(session, owner, RequestGarden(session, owner), trackRipening);
}

bool ListGardenAnswer(RunContext& session, const GardenOwner& owner, const GameAnswer& answer,
                      bool trackRipening) {
  NameFriendGarden(session.window, owner);
  const std::optional<std::vector<PlotState>> plots = ReadPlots(answer);
  if (!plots) {
    ListGarden(session, owner, {});
    session.log.LogActivity(FailureLine(owner, answer));
    return false;
  }
  FillProgressBar(session.window, plots->size());
  ListGarden(session, owner, *plots);
  if (trackRipening) TrackRipening(session, owner, *plots);
  ApplyPlotRules(session, *plots, owner);
  ApplyCareRules(session, *plots, owner);
  if (owner.own) GuardOwnPlots(session, owner, *plots);
  return true;
}

bool FetchGarden(RunContext& session, std::int64_t number, std::string_view name,
                 bool trackRipening) {
  return FetchGarden(session, GardenOwnerOf(session, number, name), trackRipening);
}

bool FetchOwnGarden(RunContext& session) { return FetchGarden(session, OwnGardenOwner(session)); }

}  // namespace floravin
