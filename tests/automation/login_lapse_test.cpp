#include "automation/login_lapse_handling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "automation/friend_sweep.h"
#include "automation/garden_read_ahead.h"
#include "automation/ripening_tracker.h"
#include "automation/side_features.h"
#include "automation/work_cycle.h"
#include "base/login_lapse.h"
#include "window/main_window_controls.h"
#include "base/random_source.h"
#include "base/timer_scheduler.h"
#include "gamedata/friend_list.h"
#include "gamedata/player_profile.h"
#include "garden/garden_fetch.h"
#include "garden/garden_test_helpers.h"
#include "garden/plot_rules.h"
#include "garden/tracker_rows.h"
#include "support/game_session.h"
#include "support/garden_world.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr std::string_view kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";
constexpr std::string_view kStealPath = "/cgi-bin/rosary0904_steal";
constexpr std::string_view kProfilePath = "/cgi-bin/rosary0909_get_init_first_self";

// The front end's part, scripted: what it was asked, in order, from any thread.
class ScriptedRelogin final : public ReloginFrontEnd {
 public:
  LapseChoice choice = LapseChoice::kSignInAgain;
  bool signInSucceeds = true;
  // Runs when the new login is asked for, before it is answered (the test signs in here).
  std::function<void()> onSignIn;

  LapseChoice AskLapse(const std::string& text) override {
    Note("ask: " + text);
    return choice;
  }
  bool SignInAgain() override {
    Note("sign in");
    if (onSignIn) onSignIn();
    return signInSucceeds;
  }
  void Notify(const std::string& title, const std::string& text) override {
    Note("notify: " + title + " | " + text);
  }
  Texts Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void Note(const std::string& call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  mutable std::mutex mutex_;
  Texts calls_;
};

FriendEntry Friend(std::int64_t number, std::string nickname) {
  return FriendEntry{number, std::move(nickname), 10, 0, 0};
}

// The work cycle with the program's game work against the local server, a lapse handling
// with a scripted front end, and three friends: 阿花 (20002) with a ripe crop and a growing
// one, 小明 (20003) and 阿草 (20004) with one growing crop each. The friend timer is set to
// one minute, the other two are off.
class LoginLapseTest : public test::GameSessionTest {
 protected:
  LoginLapseTest() {
    garden_.Player(kPlayer, "花匠");
    records_.profile.Change([](PlayerProfile& p) {
      p.number = kPlayer;
      p.nickname = "花匠";
    });
    const std::vector<FriendEntry> friends = {Friend(20002, "阿花"), Friend(20003, "小明"),
                                              Friend(20004, "阿草")};
    for (const FriendEntry& entry : friends) {
      garden_.Player(entry.number, entry.nickname, entry.gold);
      garden_.Befriend(kPlayer, entry.number);
    }
    records_.friends.Set(FriendList{{{0, "我的好友", 3}}, friends});
    garden_.Ripe(20002, 1, 216);
    garden_.Sow(20002, 2, 216, garden_.MinutesAgo(10));
    garden_.Sow(20003, 1, 216, garden_.MinutesAgo(20));
    garden_.Sow(20004, 1, 216, garden_.MinutesAgo(30));
    test::TickOnly(window_, {std::string(kFriendHarvestBox)});
    for (std::string_view box : {kShakeTreeBox, kDigTreasureBox, kCollectGiftsBox,
                                 kWaterFriendBox, kSkipNoGoldBox}) {
      window_.SetChecked(box, false);
    }
    window_.SetText(kFriendIntervalEdit, "1");
    window_.SetText(kOwnIntervalEdit, "0");
    window_.SetText(kListIntervalEdit, "0");
    // One garden at a time: the gardens fetched are those the sweep dealt with.
    window_.SetText(kReadAheadEdit, "1");

    WorkSteps steps;
    steps.fetchOwnGarden = [](RunContext& session) { FetchOwnGarden(session); };
    steps.loadProfile = LoadProfile;
    steps.loadFriendList = LoadFriendList;
    steps.friendSweep = FriendSweep;
    steps.trackerTick = TrackerTick;
    cycle_ = std::make_unique<WorkCycle>(session_, timers_, std::move(steps), random_);
    cycle_->InstallTimers();
    handling_ = std::make_unique<LoginLapseHandling>(session_, *cycle_, &frontEnd_);
    handling_->Install(lapse_);
    session_.loginLapse = &lapse_;
    server_.requests().Clear();
  }
  ~LoginLapseTest() override {
    lanes_.WaitIdle();
    timers_.Stop();
  }

  // Moves the clock on a second at a time, running what is due and letting it finish.
  void Pass(std::chrono::milliseconds total) {
    for (; total > 0ms; total -= 1000ms) {
      clock_.Advance(1000ms);
      timers_.RunDue();
      lanes_.WaitIdle();
    }
  }
  Texts FetchedFriends() {
    Texts numbers;
    for (const auto& request : server_.requests().To(kFriendGardenPath)) {
      numbers.push_back(request.body.substr(request.body.find("frienduin=") + 10));
    }
    return numbers;
  }
  // The tracker's rows as friend number and plot.
  Texts TrackedPlots() const {
    Texts plots;
    for (const TrackerRow& row : TrackerRowsNow(session_)) {
      plots.push_back(std::to_string(row.friendNumber) + "/" + std::to_string(row.plotNo));
    }
    return plots;
  }
  bool Logged(std::string_view message) const {
    for (const std::string& line : LogMessages()) {
      if (line == message) return true;
    }
    return false;
  }

  test::GardenWorld garden_{server_};
  TimerScheduler timers_{clock_};
  SystemRandom random_;
  LoginLapse lapse_;
  ScriptedRelogin frontEnd_;
  std::unique_ptr<WorkCycle> cycle_;
  std::unique_ptr<LoginLapseHandling> handling_;
};

// The steal on the first friend's ripe crop meets a lapsed login: the sweep ends after that
// friend, the user is told once and signs in again half a minute later; the rows the sweep
// had made are still there, the profile is loaded anew, the cut sweep runs again at once and
// the friend timer counts its minute from the new login.
TEST_F(LoginLapseTest, ALapseMidSweepIsToldOnceAndTheWorkGoesOnAfterTheNewLogin) {
  server_.knobs().Lapse(std::string(kStealPath), 1);
  Texts plotsWhileLapsed;
  bool lapsedWhileAsked = false;
  std::int64_t signedInAt = 0;
  frontEnd_.onSignIn = [&] {
    plotsWhileLapsed = TrackedPlots();
    lapsedWhileAsked = session_.LoginLapsed();
    clock_.Advance(30s);  // the user takes half a minute
    signedInAt = clock_.TickMs();
    SignInClient(kPlayer);
  };

  cycle_->StartWork();
  lanes_.WaitIdle();

  EXPECT_EQ(frontEnd_.Calls(), (Texts{"notify: Floravin | 登陆已失效, 请您重新登陆!",
                                      "ask: 警告: 登陆失败,请您从新登陆!", "sign in"}));
  EXPECT_TRUE(lapsedWhileAsked);
  EXPECT_EQ(plotsWhileLapsed, Texts{"20002/2"}) << "the rows of the cut sweep stay";
  EXPECT_FALSE(session_.LoginLapsed());
  EXPECT_TRUE(program_.calls.empty()) << "the program goes on";
  EXPECT_TRUE(Working(session_));
  // The cut sweep stopped after 阿花; the new login runs the whole sweep again at once.
  EXPECT_EQ(FetchedFriends(), (Texts{"20002", "20002", "20003", "20004"}));
  EXPECT_EQ(TrackedPlots(), (Texts{"20004/1", "20003/1", "20002/2"})) << "sorted by seconds";
  EXPECT_EQ(server_.requests().CountTo(kStealPath), 2u);
  EXPECT_EQ(server_.requests().CountTo(kProfilePath), 1u) << "the profile is loaded anew";
  EXPECT_TRUE(Logged("登陆已失效: 暂停工作, 等待重新登陆"));
  EXPECT_TRUE(Logged("重新登陆成功, 继续工作"));
  EXPECT_TRUE(Logged("扫描好友完毕,共扫描: 4 个好友!"));
  EXPECT_EQ(timers_.NextDue(kFriendSweepTimer), signedInAt + 60000)
      << "re-armed from the new login";

  // The timer's own sweep comes a minute after the new login.
  Pass(59s);
  EXPECT_EQ(FetchedFriends().size(), 4u);
  Pass(1s);
  EXPECT_EQ(FetchedFriends().size(), 7u);
}

// While the lapse is being handled, the ticks of the work timers post nothing: a sweep due
// meanwhile is not sent into the dead login, and runs once the login is back.
TEST_F(LoginLapseTest, TicksDueWhileTheLoginIsLapsedSendNothing) {
  cycle_->StartWork();
  lanes_.WaitIdle();
  ASSERT_EQ(FetchedFriends().size(), 3u);
  server_.requests().Clear();

  // Reported, but its handling held back until the test lets it run.
  std::latch handlingMayRun(1);
  lanes_.Post(Lane::Sweep, [&] { handlingMayRun.wait(); });
  server_.world().EndLoginsOf(kPlayer);
  lapse_.Report("test", "{\"result\":-1,\"resultstr\":\"您还没有登录\"}");
  frontEnd_.onSignIn = [&] { SignInClient(kPlayer); };
  for (int second = 0; second < 61; ++second) {
    clock_.Advance(1000ms);
    timers_.RunDue();
  }
  EXPECT_TRUE(FetchedFriends().empty());
  handlingMayRun.count_down();
  lanes_.WaitIdle();
  EXPECT_EQ(FetchedFriends(), (Texts{"20002", "20003", "20004"}))
      << "the sweep that fell due runs after the new login";
}

struct EndingCase {
  const char* name;
  LapseChoice choice;
  bool signInSucceeds;
  Texts calls;
};

class LoginLapseEndingTest : public LoginLapseTest,
                             public ::testing::WithParamInterface<EndingCase> {};

// 退出, and a new login given up (the login window closed), end the program as a lapse
// always did: the tray icon removed, exit code 1; nothing more is sent.
TEST_P(LoginLapseEndingTest, EndsTheProgramWithTheTrayIconRemoved) {
  frontEnd_.choice = GetParam().choice;
  frontEnd_.signInSucceeds = GetParam().signInSucceeds;
  server_.knobs().Lapse(std::string(kStealPath), 1);

  cycle_->StartWork();
  lanes_.WaitIdle();
  Pass(120s);

  EXPECT_EQ(frontEnd_.Calls(), GetParam().calls);
  EXPECT_EQ(program_.calls, (Texts{"RemoveTrayIcon", "EndProgram"}));
  EXPECT_EQ(program_.exitCodes, std::vector<int>{1});
  EXPECT_EQ(FetchedFriends(), Texts{"20002"});
  EXPECT_EQ(server_.requests().CountTo(kProfilePath), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LoginLapseEndingTest,
    ::testing::Values(
        EndingCase{"Exit", LapseChoice::kExit, true,
                   {"notify: Floravin | 登陆已失效, 请您重新登陆!",
                    "ask: 警告: 登陆失败,请您从新登陆!"}},
        EndingCase{"LoginGivenUp", LapseChoice::kSignInAgain, false,
                   {"notify: Floravin | 登陆已失效, 请您重新登陆!",
                    "ask: 警告: 登陆失败,请您从新登陆!", "sign in"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a front end (headless mode by default) a lapse is the old end: the box, the tray
// icon removed, exit code 1, and no new login.
TEST_F(LoginLapseTest, WithoutAFrontEndTheLapseEndsTheProgram) {
  LoginLapseHandling plain(session_, *cycle_, nullptr);
  plain.Install(lapse_);
  server_.knobs().Lapse(std::string(kStealPath), 1);

  cycle_->StartWork();
  lanes_.WaitIdle();

  EXPECT_EQ(dialogs_.Texts(), Texts{"警告: 登陆失败,请您从新登陆!"});
  EXPECT_EQ(program_.calls, (Texts{"RemoveTrayIcon", "EndProgram"}));
  EXPECT_EQ(program_.exitCodes, std::vector<int>{1});
  EXPECT_TRUE(frontEnd_.Calls().empty());
}

// Lanes meeting the lapsed answer at the same moment: one of them starts the handling.
TEST(LoginLapse, OnlyTheFirstReportOfALapseIsHandledHoweverManyLanesMeetIt) {
  LoginLapse lapse;
  std::atomic<int> handled{0};
  lapse.SetHandler([&](const std::string&, const std::string&) { ++handled; });
  for (int round = 1; round <= 2; ++round) {
    constexpr int kReporters = 8;
    std::latch start(kReporters);
    std::atomic<int> first{0};
    std::vector<std::thread> reporters;
    for (int i = 0; i < kReporters; ++i) {
      reporters.emplace_back([&] {
        start.arrive_and_wait();
        if (lapse.Report("garden", "您还没有登录")) ++first;
      });
    }
    for (std::thread& reporter : reporters) reporter.join();
    EXPECT_EQ(first.load(), 1) << "round " << round;
    EXPECT_EQ(handled.load(), round);
    EXPECT_TRUE(lapse.Lapsed());
    lapse.SignedInAgain();
    EXPECT_FALSE(lapse.Lapsed());
  }
}

}  // namespace
}  // namespace floravin
