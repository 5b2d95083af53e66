#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "window/main_window_controls.h"
#include "base/service_addresses.h"
#include "base/run_context.h"
#include "window/window_state.h"

// What happens when the main window opens after a successful login: the window shows at
// once and a task loads the game data in a fixed order, each step announced in the log,
// while the window stays disabled behind the busy panel.
namespace floravin {

inline constexpr std::string_view kAvatarPath = "/cgi/svr/face/getface?type=1&uin=";

// The steps of the sequence that other parts of the program provide. A step left empty is
// skipped; its log line is written all the same.
struct StartupSteps {
  // "仓库信息": the profile and warehouse; learns the user's own number and nickname
  // (records.profile). A lapsed login is reported to its handling (which may end the
  // program, after which the sequence stops).
  std::function<void(RunContext&)> loadProfile;
  // "我的花园": the user's own garden, without tracker rows.
  std::function<void(RunContext&)> fetchOwnGarden;
  // "好友列表": the friend list.
  std::function<void(RunContext&)> loadFriendList;
};

// What the window itself does when it is created.
struct MainWindowFrontEnd {
  std::function<void()> show;          // make the window visible
  std::function<void()> showTrayIcon;  // the program's icon in the tray, with its tooltip
  std::function<void()> prepareBanner;  // the top banner's picture and ripple
};

// The avatar's address: the avatar server, kAvatarPath and the account number (anything in
// it but letters and digits percent-encoded, so a strange label cannot change the request).
std::string AvatarAddress(const ServiceAddresses& addresses, std::string_view number);

// The two-line entry that closes the sequence: where to report problems; empty (no entry)
// when no address is given.
std::string StartupFeedbackMessage(std::string_view feedbackAddress);

// The main window's creation: shows the window, starts MainWindowStartup on the interactive
// lane (finished, when given, runs on that task at its end), puts up the tray icon
// and prepares the banner. The window is disabled before it shows, so no control takes
// input before the sequence has begun.
void MainWindowCreated(RunContext& session, const MainWindowFrontEnd& frontEnd,
                       const StartupSteps& steps, std::atomic<std::int64_t>& startTick,
                       std::function<void()> finished = {});

// The sequence itself, on the calling thread: busy panel shown and window disabled; plant
// catalogue (progress 1); shop list; stored options and skipped friends (2); profile and the
// avatar of the own number (3); own garden (4); friend list; the feedback entry (when the build
// names an address); startTick
// and 显示_启动时间; window enabled and busy panel hidden. Steps do not depend on each other's
// results; the end of the program stops it early, and so does a login found lapsed by the
// profile (nothing more is sent; the window is enabled and the busy panel hidden).
void MainWindowStartup(RunContext& session, const StartupSteps& steps,
                       std::atomic<std::int64_t>& startTick);

}  // namespace floravin
