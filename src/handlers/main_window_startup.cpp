#include "handlers/main_window_startup.h"

#include "base/product_info.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/plant_shop_list.h"
#include "gamedata/player_profile.h"
#include "log/activity_log.h"
#include "net/http_client.h"
#include "settings/window_settings.h"
#include "text/unicode_escape.h"
#include "handlers/friend_skipping.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

void Step(RunContext& session, const std::function<void(RunContext&)>& step) {
  if (step) step(session);
}

// The user's own account number from the profile; "0" (no account) before one is known.
std::string OwnNumberText(RunContext& session) {
  const auto number = session.records.profile.Read([](const PlayerProfile& p) { return p.number; });
  return std::to_string(number.value_or(0));
}

}  // namespace

std::string AvatarAddress(const ServiceAddresses& addresses, std::string_view number) {
  std::string url = addresses.avatar + std::string(kAvatarPath);
  for (unsigned char c : number) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%' + HexByte(c);
    }
  }
  return url;
}

std::string StartupFeedbackMessage(std::string_view feedbackAddress) {
  if (feedbackAddress.empty()) return {};
  return "如果软件出现任何问题,请您登陆以下地址反馈: \r\n" + std::string(feedbackAddress);
}

void MainWindowCreated(RunContext& session, const MainWindowFrontEnd& frontEnd,
                       const StartupSteps& steps, std::atomic<std::int64_t>& startTick,
                       std::function<void()> finished) {
  session.window.SetEnabled(WindowState::kWindow, false);
  if (frontEnd.show) frontEnd.show();
  session.lanes.Post(Lane::Interactive, [&session, steps, &startTick,
                                         finished = std::move(finished)] {
    MainWindowStartup(session, steps, startTick);
    if (finished) finished();
  });
  if (frontEnd.showTrayIcon) frontEnd.showTrayIcon();
  if (frontEnd.prepareBanner) frontEnd.prepareBanner();
}

void MainWindowStartup(RunContext& session, const StartupSteps& steps,
                       std::atomic<std::int64_t>& startTick) {
  WindowState& window = session.window;
  ActivityLog& log = session.log;
  const auto ending = [&session] { return session.program.Ending(); };

  window.SetVisible(kBusyPanel, true);
  window.SetEnabled(WindowState::kWindow, false);
  window.SetProgressMaximum(kOverallProgress, 4);
  window.SetProgressValue(kOverallProgress, 0);

  log.LogActivity("正在初始化: 植物信息");
  const PlantCatalogue& catalogue = CarriedPlantCatalogue();
  window.SetProgressValue(kOverallProgress, 1);

  log.LogActivity("正在初始化: 商店信息");
  FillShopList(session.records, window, catalogue);

  // After the shop list: the stored sowing plant is matched against its items.
  log.LogActivity("正在初始化: 配置信息");
  if (!LoadSettings(window, session.settings)) {
    log.LogActivity("正在初始化: 配置信息,失败: 配置文件 " + session.settings.Path().string() +
                    " 无法读取, 各项设置取默认值!");
  }
  LoadSkippedFriends(session);
  window.SetProgressValue(kOverallProgress, 2);

  log.LogActivity("正在初始化: 仓库信息");
  Step(session, steps.loadProfile);
  if (ending()) return;
  if (session.LoginLapsed()) {
    // Nothing more goes out on the lapsed login; the handling of the lapse takes over (a new
    // login loads the garden, the profile and, when none is known yet, the friend list). The
    // window is usable meanwhile.
    window.SetEnabled(WindowState::kWindow, true);
    window.SetVisible(kBusyPanel, false);
    return;
  }
  // Whatever comes back is the picture; a failed request leaves the box empty.
  window.SetPicture(kAvatarPicture,
                    HttpRequest(AvatarAddress(session.addresses, OwnNumberText(session))));
  window.SetProgressValue(kOverallProgress, 3);

  log.LogActivity("正在初始化: 我的花园");
  Step(session, steps.fetchOwnGarden);
  if (ending()) return;
  window.SetProgressValue(kOverallProgress, 4);

  log.LogActivity("正在初始化: 好友列表");
  Step(session, steps.loadFriendList);
  if (ending()) return;

  const std::string feedback = StartupFeedbackMessage(product::FeedbackAddress());
  if (!feedback.empty()) log.LogActivity(feedback);

  startTick = session.clock.TickMs();
  window.SetText(kStartTimeLabel, LogTimestamp(session.clock));

  window.SetEnabled(WindowState::kWindow, true);
  window.SetVisible(kBusyPanel, false);
}

}  // namespace floravin
