/*
 * Runs the main window's start-up sequence against a local server, a manual clock and a temporary
 * settings folder. The sequence fills the window, logs one message per stage and calls the
 * profile, garden and friend list steps, which the tests replace by callbacks that note what was
 * ready when they ran. StateRecorder and Messages turn the window's changes and the log into plain
 * lists, so order can be compared exactly. Further tests stop the sequence early, through the
 * program ending or a lapsed login, or break the avatar server or the settings file and expect it
 * to go on.
 */
#include "handlers/main_window_startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "support/scripted_dialogs.h"
#include "handlers/run_host.h"
#include "gamedata/plant_catalogue.h"
#include "gamedata/player_profile.h"
#include "log/activity_log.h"
#include "settings/window_settings.h"
#include "support/local_server.h"
#include "support/recording_program.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"
#include "window/main_window_layout.h"

namespace floravin {
namespace {

// What the window's state went through, in order: progress values, enabled changes and
// busy-panel changes, each as a short text.
class StateRecorder {
 public:
  // Subscribes for the lifetime of the recorder. The callback captures this, so the recorder has
  // to stay where it was built and must not outlive the window state.
  explicit StateRecorder(WindowState& window) : window_(window) {
    id_ = window_.Subscribe([this](const std::string& control) {
      std::string event;
      if (control == kOverallProgress) {
        const ControlState s = window_.Get(kOverallProgress);
        event = "progress " + std::to_string(s.value) + "/" + std::to_string(s.maximum);
      } else if (control == WindowState::kWindow) {
        event = window_.Enabled(WindowState::kWindow) ? "enabled" : "disabled";
      } else if (control == kBusyPanel) {
        event = window_.Visible(kBusyPanel) ? "busy shown" : "busy hidden";
      } else {
        // Changes of other controls are dropped, so filling the shop or setting labels does not
        // disturb the expected list.
        return;
      }
      // Notifications may come from the thread of a task while the test reads the events, so both
      // sides take the lock. It is taken only after the window has been read.
      std::lock_guard lock(mutex_);
      // Equal neighbours are merged. Setting the value and the maximum one after the other can
      // notify twice with the same text, and only the distinct states matter.
      if (events_.empty() || events_.back() != event) events_.push_back(event);
    });
  }
  // Without this the window would go on calling into a destroyed recorder.
  ~StateRecorder() { window_.Unsubscribe(id_); }
  std::vector<std::string> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  WindowState& window_;
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> events_;
};

// The messages of the log, in order, without their timestamps.
std::vector<std::string> Messages(const ActivityLog& log) {
  std::vector<std::string> messages;
  // Splitting at a line end followed by "[" keeps a message that has line ends of its own in one
  // piece. For "[t]-A\r\n[t]-B\r\n" the parts are "[t]-A" and "t]-B\r\n"; the second lost its
  // bracket, which does not matter as the search below looks for "]-".
  for (const std::string& line : Split(log.Text(), "\r\n[")) {
    const auto start = line.find("]-");
    // The 2 skips the "]-" itself. A part without it, such as the one from an empty log, gives no
    // message.
    if (start != std::string::npos) messages.push_back(line.substr(start + 2));
  }
  // The last part alone still ends in a line end, since no "[" follows it there.
  if (!messages.empty() && messages.back().ends_with("\r\n")) {
    messages.back().resize(messages.back().size() - 2);
  }
  return messages;
}

// The member order matters: host_ is built from the members above it and is destroyed before them,
// and window_ refers into host_.
class MainWindowStartupTest : public ::testing::Test {
 protected:
  MainWindowStartupTest() {
    // Moves the tick away from 0, so that a recorded start tick can be told from the 0 that stands
    // for not started.
    clock_.Advance(std::chrono::milliseconds(123456));
    clock_.SetLocal(LocalTime{2024, 5, 1, 8, 30, 15});
  }

  test::LocalServer server_;
  testing::TempFolder folder_;
  ManualClock clock_;
  SettingsFile settings_{folder_.Path()};
  ScriptedDialogs dialogs_;
  testing::RecordingProgram program_;
  TaskLanes lanes_;
  RunHost host_{clock_, dialogs_, program_, lanes_, settings_,
                    ServiceAddresses::AllAt(server_.BaseUrl())};
  WindowState& window_ = host_.window();
};

// The order is part of the expectation. The tests compare the whole log with this list, or insert
// a failure message into a copy of it.
const std::vector<std::string> kStartupMessages = {"正在初始化: 植物信息", "正在初始化: 商店信息",
                                                   "正在初始化: 配置信息", "正在初始化: 仓库信息",
                                                   "正在初始化: 我的花园", "正在初始化: 好友列表"};

TEST_F(MainWindowStartupTest, LoadsEverythingInOrderBehindTheBusyPanel) {
  StateRecorder recorder(window_);
  std::vector<std::string> seen;  // what each step found when it ran
  StartupSteps steps;
  // The last log message names the stage that was announced before the step was called, and the
  // row count shows that the shop had been filled by then.
  steps.loadProfile = [&](RunContext& s) {
    seen.push_back("profile after " + Messages(s.log).back() + ", shop rows " +
                   std::to_string(s.window.RowCount("商店_植物商店")));
    // The number set here is what the avatar request uses later in the same run.
    s.records.profile.Change([](PlayerProfile& p) {
      p.number = 10001;
      p.nickname = "花匠";
    });
  };
  steps.fetchOwnGarden = [&](RunContext& s) {
    // The avatar has to be in place before the garden is fetched, so its presence is noted here
    // and not after the run.
    seen.push_back("garden after " + Messages(s.log).back() + ", progress " +
                   std::to_string(s.window.Get(kOverallProgress).value) + ", avatar " +
                   (s.window.Picture(kAvatarPicture).empty() ? "missing" : "there"));
  };
  steps.loadFriendList = [&](RunContext& s) {
    seen.push_back("friends after " + Messages(s.log).back() + ", progress " +
                   std::to_string(s.window.Get(kOverallProgress).value));
  };

  MainWindowStartup(host_.session(), steps, host_.startTick());

  EXPECT_EQ(Messages(host_.log()), kStartupMessages);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "profile after 正在初始化: 仓库信息, shop rows " +
                          std::to_string(CarriedPlantCatalogue().ShopPlants().size()),
                      "garden after 正在初始化: 我的花园, progress 3, avatar there",
                      "friends after 正在初始化: 好友列表, progress 4"}));
  // The window is enabled again before the panel is hidden, the reverse of the order at the start.
  // Progress has four parts although six messages are logged, so not every message moves it.
  EXPECT_EQ(recorder.Events(),
            (std::vector<std::string>{"busy shown", "disabled", "progress 0/4", "progress 1/4",
                                      "progress 2/4", "progress 3/4", "progress 4/4", "enabled",
                                      "busy hidden"}));
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  EXPECT_FALSE(window_.Visible(kBusyPanel));
  // The clock stands still during the run, so the stored tick has to equal the present one
  // exactly.
  EXPECT_EQ(host_.startTick().load(), clock_.TickMs());
  EXPECT_NE(host_.startTick().load(), 0);
  EXPECT_EQ(window_.Text(kStartTimeLabel), "2024-5-1 8:30:15");
}

TEST_F(MainWindowStartupTest, TheAvatarComesFromTheAvatarServerForTheOwnNumber) {
  StartupSteps steps;
  // Only the number is set; the garden and friend list steps stay empty, which the sequence must
  // accept.
  steps.loadProfile = [](RunContext& s) {
    s.records.profile.Change([](PlayerProfile& p) { p.number = 10001; });
  };
  MainWindowStartup(host_.session(), steps, host_.startTick());

  const auto request = server_.requests().LastTo("/cgi/svr/face/getface");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->method, "GET");
  EXPECT_EQ(request->target, "/cgi/svr/face/getface?type=1&uin=10001");
  const std::string avatar = window_.Picture(kAvatarPicture);
  // "BM" is the signature of a bitmap file. Its usual headers take 14 + 40 = 54 bytes, so anything
  // longer than that holds picture data as well.
  EXPECT_TRUE(avatar.starts_with("BM")) << avatar.substr(0, 8);
  EXPECT_GT(avatar.size(), 54u);
}

TEST_F(MainWindowStartupTest, BeforeTheOwnNumberIsKnownTheAvatarOfAccount0IsAsked) {
  // With no profile step the number keeps its initial 0, and the request goes out with that.
  MainWindowStartup(host_.session(), {}, host_.startTick());
  const auto request = server_.requests().LastTo("/cgi/svr/face/getface");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->target, "/cgi/svr/face/getface?type=1&uin=0");
}

TEST_F(MainWindowStartupTest, ADeadAvatarServerLeavesThePictureEmptyAndGoesOn) {
  // Changed on the session after the host was built, so the sequence has to take the address from
  // there when it runs. Only the avatar is redirected.
  host_.session().addresses.avatar = "http://127.0.0.1:1";
  MainWindowStartup(host_.session(), {}, host_.startTick());
  EXPECT_EQ(window_.Picture(kAvatarPicture), "");
  // The failure adds no message of its own: the log is the same as after a good start.
  EXPECT_EQ(Messages(host_.log()), kStartupMessages);
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
}

TEST_F(MainWindowStartupTest, TheStoredSowingPlantIsSelectedAfterTheShopIsFilled) {
  // The third shop plant is used so that a selection left at the first entry cannot pass for the
  // stored one.
  const PlantRecord* plant = CarriedPlantCatalogue().ShopPlants().at(2);
  // What is stored is the plant's id, not its position in the box. The id can be matched only once
  // the box has its entries, which is why the settings are applied after the shop is filled.
  WriteSetting(settings_, "自身_播种设置", plant->plantId);
  WriteSetting(settings_, "自身_自动摘取", "真");
  MainWindowStartup(host_.session(), {}, host_.startTick());
  const int index = window_.Index("自身_播种设置");
  // A negative index means no selection, and the cast below would turn it into a huge position.
  ASSERT_GE(index, 0);
  EXPECT_EQ(window_.ComboItems("自身_播种设置").at(static_cast<std::size_t>(index)).text,
            plant->name);
  EXPECT_TRUE(window_.Checked("自身_自动摘取"));
}

TEST_F(MainWindowStartupTest, ASettingsFileThatCannotBeReadIsToldAndTheDefaultsStay) {
  // A folder at the path of the settings file makes reading it fail without depending on file
  // permissions.
  std::filesystem::create_directories(settings_.Path());
  MainWindowStartup(host_.session(), {}, host_.startTick());
  std::vector<std::string> expected = kStartupMessages;
  // Position 3 is right behind the third message, which announces the settings; the failure is
  // told there and the remaining three stages follow.
  expected.insert(expected.begin() + 3, "正在初始化: 配置信息,失败: 配置文件 " +
                                            settings_.Path().string() +
                                            " 无法读取, 各项设置取默认值!");
  EXPECT_EQ(Messages(host_.log()), expected);
  EXPECT_EQ(window_.Text("时间_好友间隔"), "300");
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
}

TEST_F(MainWindowStartupTest, AProfileLoadThatEndsTheProgramStopsTheSequence) {
  StartupSteps steps;
  bool gardenFetched = false;
  // The recording program notes the call and returns, so the sequence itself has to notice that
  // the program is ending and stop.
  steps.loadProfile = [](RunContext& s) { s.program.EndProgram(0); };
  steps.fetchOwnGarden = [&](RunContext&) { gardenFetched = true; };
  MainWindowStartup(host_.session(), steps, host_.startTick());
  EXPECT_FALSE(gardenFetched);
  EXPECT_EQ(Messages(host_.log()).back(), "正在初始化: 仓库信息");
  EXPECT_FALSE(server_.requests().LastTo("/cgi/svr/face/getface").has_value());
  // The early stop skips the closing steps too: the window stays disabled and the start tick stays
  // 0.
  EXPECT_FALSE(window_.Enabled(WindowState::kWindow));
  EXPECT_EQ(host_.startTick().load(), 0);
}

// The profile answers that the login has lapsed: nothing goes out after it (no avatar, no
// garden, no friend list), no later step is announced, and the window is left usable for the
// handling of the lapse.
TEST_F(MainWindowStartupTest, ALoginFoundLapsedByTheProfileSendsNothingMore) {
  server_.knobs().Lapse("/cgi-bin/rosary0909_get_init_first_self");
  StartupSteps steps;
  bool gardenFetched = false, friendsLoaded = false;
  // The real profile step runs here, as the lapse has to be found in the server's answer.
  steps.loadProfile = LoadProfile;
  steps.fetchOwnGarden = [&](RunContext&) { gardenFetched = true; };
  steps.loadFriendList = [&](RunContext&) { friendsLoaded = true; };
  // Requests from before the run would otherwise be counted in the exact list below.
  server_.requests().Clear();
  MainWindowStartup(host_.session(), steps, host_.startTick());
  // Waiting for the lanes makes sure that a request handed to a task would have been recorded
  // before the list is read.
  lanes_.WaitIdle();

  std::vector<std::string> paths;
  for (const auto& request : server_.requests().All()) paths.push_back(request.path);
  EXPECT_EQ(paths, std::vector<std::string>{"/cgi-bin/rosary0909_get_init_first_self"});
  EXPECT_FALSE(gardenFetched);
  EXPECT_FALSE(friendsLoaded);
  const std::vector<std::string> messages = Messages(host_.log());
  // Counting is used instead of comparing the whole log because handling the lapse may log
  // messages of its own.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "正在初始化: 我的花园"), 0);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "正在初始化: 好友列表"), 0);
  EXPECT_TRUE(host_.session().LoginLapsed());
}

TEST_F(MainWindowStartupTest, CreationShowsADisabledWindowAndRunsTheSequenceOnATask) {
  std::vector<std::string> calls;
  std::mutex mutex;
  // The callbacks can run on the caller's thread and on that of the task, so the list is guarded.
  const auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(what));
  };
  MainWindowFrontEnd frontEnd;
  frontEnd.show = [&] {
    note(window_.Enabled(WindowState::kWindow) ? "show enabled" : "show disabled");
  };
  frontEnd.showTrayIcon = [&] { note("tray"); };
  frontEnd.prepareBanner = [&] { note("banner"); };
  const auto caller = std::this_thread::get_id();
  std::thread::id sequenceThread;
  StartupSteps steps;
  // Written by the task without a lock; it is read only after WaitIdle has returned.
  steps.loadProfile = [&](RunContext&) { sequenceThread = std::this_thread::get_id(); };

  MainWindowCreated(host_.session(), frontEnd, steps, host_.startTick(),
                    [&] { note("finished"); });
  lanes_.WaitIdle();

  ASSERT_EQ(calls.size(), 4u);
  // The window is already disabled when it is first shown, so the user cannot click before the
  // sequence has started.
  EXPECT_EQ(calls[0], "show disabled");
  EXPECT_EQ(calls.back(), "finished");
  // The tray icon and the banner must both come between showing and finishing, but their order is
  // left open.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "tray"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "banner"), calls.end());
  // The sequence has to run away from the caller's thread, which would otherwise be held up by its
  // network requests.
  EXPECT_NE(sequenceThread, caller);
  EXPECT_EQ(Messages(host_.log()), kStartupMessages);
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
}

TEST(AvatarAddress, EncodesAnythingButLettersAndDigits) {
  const auto addresses = ServiceAddresses::AllAt("http://face:80");
  EXPECT_EQ(AvatarAddress(addresses, "10001"),
            "http://face:80/cgi/svr/face/getface?type=1&uin=10001");
  // An "&" or "=" left as it is would start another parameter, and a "#" would cut the address
  // short. The space becomes %20, not a plus sign.
  EXPECT_EQ(AvatarAddress(addresses, "1&x=2 #"),
            "http://face:80/cgi/svr/face/getface?type=1&uin=1%26x%3D2%20%23");
}

}  // namespace
}  // namespace floravin
