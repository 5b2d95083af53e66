// The friend sweep with gardens read ahead: the same requests, actions, log lines and tracker
// rows as one garden at a time; a stop or an ending program leaves nothing of the gardens
// read ahead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "automation/friend_sweep.h"
#include "automation/garden_read_ahead.h"
#include "automation/side_features.h"
#include "garden/care_action.h"
#include "garden/garden_view.h"
#include "garden/garden_test_helpers.h"
#include "garden/plot_rules.h"
#include "garden/status_counters.h"
#include "support/game_session.h"
#include "support/garden_world.h"
#include "window/main_window_controls.h"
#include "window/window_state.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

constexpr std::string_view kFriendGardenPath = "/cgi-bin/rosary0908_get_plant_info_friend";
constexpr std::string_view kStealPath = "/cgi-bin/rosary0904_steal";
constexpr std::int64_t kMorningGlory = 216;

FriendEntry Friend(std::int64_t number, std::string nickname, std::int64_t gold,
                   std::int64_t group) {
  return FriendEntry{number, std::move(nickname), gold, 0, group};
}

// The account a request was about: the number after "frienduin=" (empty: none).
std::string FriendOf(const std::string& body) {
  const auto at = body.find("frienduin=");
  if (at == std::string::npos) return {};
  return body.substr(at + 10, body.find('&', at) == std::string::npos ? std::string::npos
                                                                      : body.find('&', at) - at - 10);
}

// Calls back on every change of one control, on the changing thread.
class Watch {
 public:
  Watch(WindowState& window, std::string control, std::function<void(const ControlState&)> seen)
      : window_(window) {
    id_ = window.Subscribe([&window, control, seen](const std::string& changed) {
      if (changed == control) seen(window.Get(control));
    });
  }
  ~Watch() { window_.Unsubscribe(id_); }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

 private:
  WindowState& window_;
  int id_ = 0;
};

// One sweep's world on a server of its own, built the same way each time: two groups, the
// user's own row among the friends, a friend without gold, a skipped friend; ripe plots to
// steal, pests and weeds to see to (the experience cap reached on the way), growing plots
// to track, gardens with nothing to do.
class SweepWorld : public test::GameSessionTest {
 public:
  using test::GameSessionTest::kPlayer;
  void TestBody() override {}

  // populate: false leaves the world to the test (only the player and the boxes are set).
  explicit SweepWorld(bool populate = true) {
    garden_.Player(kPlayer, "花匠");
    records_.profile.Change([](PlayerProfile& p) {
      p.number = kPlayer;
      p.nickname = "花匠";
    });
    test::TickOnly(window_, {std::string(kFriendHarvestBox), std::string(kFriendPestsBox),
                             std::string(kFriendWeedsBox), std::string(kExperienceCapBox)});
    for (std::string_view box : {kShakeTreeBox, kDigTreasureBox, kCollectGiftsBox,
                                 kWaterFriendBox}) {
      window_.SetChecked(box, false);
    }
    window_.SetChecked(kSkipNoGoldBox, true);
    session_.work.Start();  // working: no stop asked
    // One care action away from the day's experience cap.
    AddToCounter(session_, RunCounter::kExperience, kExperienceCap - 1);
    if (!populate) return;

    std::vector<FriendEntry> friends;
    for (int n = 0; n < 18; ++n) {
      const std::int64_t number = 20002 + n;
      friends.push_back(Friend(number, "友" + std::to_string(n), n == 5 ? 0 : 100, n < 9 ? 0 : 1));
      garden_.Player(number, "友" + std::to_string(n), n == 5 ? 0 : 100);
      garden_.Befriend(kPlayer, number);
      switch (n % 4) {
        case 0:  // ripe plots to steal, one more growing
          garden_.Ripe(number, 1, kMorningGlory, 5);
          garden_.Ripe(number, 3, kMorningGlory, 1);
          garden_.Sow(number, 2, kMorningGlory, garden_.MinutesAgo(20 + n));
          break;
        case 1:  // pests and weeds
          garden_.Sow(number, 1, kMorningGlory, garden_.MinutesAgo(30 + n));
          garden_.SetNeed(number, 1, server::Need::kPests);
          garden_.SetNeed(number, 1, server::Need::kWeeds);
          break;
        case 2:  // growing, nothing to do
          garden_.Sow(number, 4, kMorningGlory, garden_.MinutesAgo(100 + n));
          break;
        default:  // nothing at all
          break;
      }
    }
    friends.insert(friends.begin() + 3, Friend(kPlayer, "花匠", 1000, 0));
    records_.friends.Set(FriendList{{{0, "我的好友", 10}, {1, "同 学", 9}}, friends});
    records_.skippedFriends.Set(SkippedFriends{{20002 + 7}});
    server_.requests().Clear();
  }

  struct Outcome {
    Texts log;
    std::map<std::string, std::multiset<std::string>> requestsByFriend;
    Texts actionsInOrder;  // every request but the garden fetches
    std::vector<int> progress;
    std::vector<TableRow> tracker;
  };

  Outcome Sweep(int readAhead) {
    window_.SetText(kReadAheadEdit, std::to_string(readAhead));
    Outcome outcome;
    {
      const Watch watch(window_, std::string(kOverallProgress), [&](const ControlState& bar) {
        outcome.progress.push_back(bar.value);
      });
      FriendSweep(session_);
    }
    outcome.log = LogMessages();
    for (const auto& request : server_.requests().All()) {
      outcome.requestsByFriend[FriendOf(request.body)].insert(request.path + "?" + request.body);
      if (request.path != kFriendGardenPath) outcome.actionsInOrder.push_back(request.path + "?" + request.body);
    }
    outcome.tracker = window_.Rows(kTrackerList);
    return outcome;
  }

  RunContext& Session() { return session_; }
  GameRecords& Records() { return records_; }
  WindowState& Window() { return window_; }
  test::LocalServer& Server() { return server_; }
  test::RecordingProgram& Program() { return program_; }
  Texts Logged() const { return LogMessages(); }

  test::GardenWorld garden_{server_};
};

TEST(FriendSweepReadAhead, DoesWhatOneGardenAtATimeDoesInTheSameOrder) {
  SweepWorld::Outcome oneAtATime;
  {
    SweepWorld world;
    oneAtATime = world.Sweep(1);
  }
  // The world itself: five friends with two ripe plots each (友0, 友4, 友8, 友12, 友16);
  // one care action before the experience cap, then the cap's line.
  const auto steals = std::count_if(oneAtATime.actionsInOrder.begin(), oneAtATime.actionsInOrder.end(),
                                    [](const std::string& r) { return r.starts_with(kStealPath); });
  EXPECT_EQ(steals, 10);
  EXPECT_EQ(oneAtATime.requestsByFriend.count("20009"), 0u) << "skipped: never fetched";
  EXPECT_EQ(oneAtATime.requestsByFriend.count("20007"), 0u) << "no gold: never fetched";
  EXPECT_EQ(oneAtATime.requestsByFriend.count(std::to_string(SweepWorld::kPlayer)), 0u);
  EXPECT_EQ(oneAtATime.log.back(), "扫描好友完毕,共扫描: 20 个好友!");
  EXPECT_NE(std::find(oneAtATime.log.begin(), oneAtATime.log.end(), "经验已满,停止为 友1 (20003) 第 1 块地, 锄杂草"),
            oneAtATime.log.end());

  for (const int readAhead : {2, 4, 8}) {
    SCOPED_TRACE("read-ahead " + std::to_string(readAhead));
    SweepWorld world;
    const SweepWorld::Outcome ahead = world.Sweep(readAhead);
    EXPECT_EQ(ahead.log, oneAtATime.log);
    EXPECT_EQ(ahead.requestsByFriend, oneAtATime.requestsByFriend);
    EXPECT_EQ(ahead.actionsInOrder, oneAtATime.actionsInOrder);
    EXPECT_EQ(ahead.progress, oneAtATime.progress);
    EXPECT_EQ(ahead.tracker, oneAtATime.tracker);
  }
}

// Waits (up to 5 s) until the server has seen count garden requests.
bool GardensArrived(test::LocalServer& server, std::size_t count) {
  for (int i = 0; i < 500 && server.requests().CountTo(kFriendGardenPath) < count; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  return server.requests().CountTo(kFriendGardenPath) >= count;
}

// Twelve friends in one group (tree row 1 is the group, friend n is row n + 2), each with a
// ripe plot and a growing one; the sweep reads four gardens ahead. When the second friend's
// turn comes (row 3), its garden and those of friends 3 to 5 have been asked for; once they
// have reached the server, the stop is pressed or the program begins to end. Nothing is
// done, logged or tracked for any friend read ahead of that turn.
TEST(FriendSweepReadAhead, AStopOrTheEndLeavesNothingOfTheGardensReadAhead) {
  const struct {
    const char* what;
    bool stop;
    Texts steals;  // of the friends, in order
    Texts log;
  } cases[] = {
      {"stop", true, {"30002", "30003"},
       {"偷取好友 友0 (30002) 第 1 块地的 牵牛花 数量: 2", "偷取好友 友1 (30003) 第 1 块地的 牵牛花 数量: 2",
        "扫描好友完毕,共扫描: 3 个好友!"}},
      // Ending: the second friend's rules end at once; no summary.
      {"ending", false, {"30002"}, {"偷取好友 友0 (30002) 第 1 块地的 牵牛花 数量: 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SweepWorld world(false);
    test::GardenWorld& garden = world.garden_;
    std::vector<FriendEntry> friends;
    for (int n = 0; n < 12; ++n) {
      const std::int64_t number = 30002 + n;
      friends.push_back(Friend(number, "友" + std::to_string(n), 100, 0));
      garden.Player(number, "友" + std::to_string(n), 100);
      garden.Befriend(SweepWorld::kPlayer, number);
      garden.Ripe(number, 1, kMorningGlory);
      garden.Sow(number, 2, kMorningGlory, garden.MinutesAgo(10));
    }
    world.Records().friends.Set(FriendList{{{0, "我的好友", 12}}, friends});
    world.Records().skippedFriends.Set(SkippedFriends{});
    world.Server().requests().Clear();
    world.Window().SetText(kReadAheadEdit, "4");
    {
      const Watch watch(world.Window(), std::string(kOverallProgress), [&](const ControlState& bar) {
        if (bar.value != 3) return;
        EXPECT_TRUE(GardensArrived(world.Server(), 5));
        if (c.stop) {
          world.Session().work.Stop();
        } else {
          world.Program().EndProgram(0);
        }
      });
      FriendSweep(world.Session());
    }
    Texts stolenFrom;
    for (const auto& request : world.Server().requests().To(kStealPath))
      stolenFrom.push_back(FriendOf(request.body));
    EXPECT_EQ(stolenFrom, c.steals);
    EXPECT_GE(world.Server().requests().CountTo(kFriendGardenPath), 5u) << "gardens were read ahead";
    EXPECT_EQ(world.Logged(), c.log);
    for (const TableRow& row : world.Window().Rows(kTrackerList)) {
      EXPECT_LE(std::stoll(row.at(2)), 30003) << "a tracker row of a garden read ahead";
    }
    EXPECT_FALSE(world.Window().Visible(kBusyPanel));
  }
}

TEST(FriendSweepReadAhead, TheSettingIsAWholeNumberFromOneToEight) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"1", 1}, {"4", 4}, {"8", 8}, {"", 4}, {"0", 4}, {"9", 4}, {"-2", 4}, {"3a", 4}, {" 3", 4}};
  WindowState window;
  for (const auto& c : cases) {
    window.SetText(kReadAheadEdit, c.text);
    EXPECT_EQ(ReadAheadSetting(window), c.value) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace floravin
