// Random faults for soak runs: which requests they reach, that each one is reported once, that
// a libcurl resend after a drop goes through, and the ended login near the end.
#include "server/http/chaos.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http_test_client.h"
#include "server/local_game_server.h"

namespace floravin::server {
namespace {

using namespace std::chrono_literals;
using Clock = Chaos::Clock;

constexpr const char* kGain = "/cgi-bin/rosary0904_gain";

ChaosOptions Options(std::uint64_t seed, int perThousand,
                     std::optional<std::chrono::milliseconds> lapseAfter = std::nullopt) {
  ChaosOptions options;
  options.seed = seed;
  options.faultsPerThousand = perThousand;
  options.lapseAfter = lapseAfter;
  return options;
}

struct Recorded {
  std::vector<std::string> lines;
  Chaos::Sink Sink() {
    return [this](const std::string& line) { lines.push_back(line); };
  }
};

TEST(Chaos, FaultsOnlyGameCallsAndReportsEachOnce) {
  struct Case {
    const char* path;
    int perThousand;
    bool faulted;
  };
  const Case cases[] = {
      {kGain, 1000, true},
      {"/cgi-bin/rosary0909_get_init_first_self", 1000, true},
      {"/login", 1000, false},
      {"/getimage", 1000, false},
      {"/cgi/svr/face/getface", 1000, false},
      {"/", 1000, false},
      {kGain, 0, false},
  };
  const Clock::time_point start{};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.perThousand));
    Recorded recorded;
    Chaos chaos(Options(3, c.perThousand), recorded.Sink(),
                start);
    int faulted = 0;
    for (int i = 0; i < 40; ++i) {
      // A different body each time, so no call looks like a resend.
      const auto decision =
          chaos.Take(c.path, std::to_string(i), start + std::chrono::seconds(10 * i));
      EXPECT_FALSE(decision.endLogin);
      if (decision.effect.fault != KnobFault::kNone) ++faulted;
    }
    EXPECT_EQ(faulted, c.faulted ? 40 : 0);
    EXPECT_EQ(recorded.lines.size(), static_cast<std::size_t>(faulted));
    for (const std::string& line : recorded.lines) {
      EXPECT_EQ(line.rfind("chaos ", 0), 0u) << line;
      EXPECT_NE(line.find(" fault "), std::string::npos) << line;
      EXPECT_TRUE(line.ends_with(std::string(" ") + c.path)) << line;
    }
  }
}

TEST(Chaos, EveryKindOfFaultComesUpAndAnOverdueAnswerIsHeldThenDropped) {
  Recorded recorded;
  const Clock::time_point start{};
  Chaos chaos(Options(11, 1000), recorded.Sink(), start);
  std::map<std::string, int> kinds;
  for (int i = 0; i < 400; ++i) {
    const auto now = start + std::chrono::seconds(i);
    const auto decision = chaos.Take(kGain, std::to_string(i), now);
    const std::string& line = recorded.lines.back();
    const std::string kind = line.substr(line.find(" fault ") + 7, line.rfind(' ') - line.find(" fault ") - 7);
    ++kinds[kind];
    if (kind == "overdue") {
      EXPECT_EQ(decision.effect.delay, 95s);
      EXPECT_EQ(decision.effect.fault, KnobFault::kDrop) << "the world is left as it was";
    } else {
      EXPECT_EQ(decision.effect.delay, 0ms) << kind;
    }
  }
  for (const char* kind : {"busy", "garbage", "drop", "drop-again", "http500", "overdue"}) {
    EXPECT_GT(kinds[kind], 0) << kind;
  }
  EXPECT_EQ(kinds.size(), 6u);
  // One overdue answer is held at a time: 400 s hold at most five of 95 s.
  EXPECT_LE(kinds["overdue"], 5);
}

// An overdue answer still held at the lapse would fail after it, mixed up with the lapse's own
// failures: none is drawn within its delay (and a few seconds) of the lapse.
TEST(Chaos, NoOverdueAnswerIsStillHeldWhenTheLoginLapses) {
  Recorded recorded;
  const Clock::time_point start{};
  Chaos chaos(Options(11, 1000, 1000s),
              recorded.Sink(), start);
  for (int i = 0; i < 999; ++i) chaos.Take(kGain, std::to_string(i), start + std::chrono::seconds(i));
  int overdue = 0;
  for (std::size_t i = 0; i < recorded.lines.size(); ++i) {
    if (recorded.lines[i].find(" fault overdue ") == std::string::npos) continue;
    ++overdue;
    EXPECT_LT(i, 1000u - 100u) << recorded.lines[i];
  }
  EXPECT_GT(overdue, 0);
}

TEST(Chaos, TheSameSeedDrawsTheSameFaults) {
  const Clock::time_point start{};
  std::vector<std::string> runs[2];
  for (auto& lines : runs) {
    Recorded recorded;
    Chaos chaos(Options(42, 200), recorded.Sink(), start);
    for (int i = 0; i < 200; ++i) chaos.Take(kGain, std::to_string(i), start + std::chrono::seconds(i));
    lines = recorded.lines;
  }
  EXPECT_GT(runs[0].size(), 10u);
  EXPECT_EQ(runs[0], runs[1]);
}

// libcurl sends a request dropped on a kept-alive connection once more at once: after a plain
// drop that resend goes through (the client never sees the drop), after a drop-again it is
// dropped too; a copy that comes too late is drawn afresh.
TEST(Chaos, AResendSoonAfterADropGoesThroughOrIsDroppedAgain) {
  const Clock::time_point start{};
  struct Case {
    const char* kind;
    std::chrono::seconds gap;
    const char* report;  // "" when the copy is drawn afresh
    KnobFault fault;     // for a resend
  };
  const Case cases[] = {
      {"drop", 1s, " resent /cgi-bin/rosary0904_gain", KnobFault::kNone},
      {"drop-again", 1s, " redropped /cgi-bin/rosary0904_gain", KnobFault::kDrop},
      {"drop", 6s, "", KnobFault::kNone},
      {"drop-again", 6s, "", KnobFault::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.gap.count()));
    Recorded recorded;
    Chaos chaos(Options(5, 1000), recorded.Sink(), start);
    // Draw until the kind of drop comes up.
    Clock::time_point now = start;
    std::string key;
    for (int i = 0; i < 200 && key.empty(); ++i) {
      now += 200s;  // no overdue answer still held
      chaos.Take(kGain, "k" + std::to_string(i), now);
      if (recorded.lines.back().find(std::string(" fault ") + c.kind + " ") != std::string::npos) {
        key = "k" + std::to_string(i);
      }
    }
    ASSERT_FALSE(key.empty());
    recorded.lines.clear();
    const auto again = chaos.Take(kGain, key, now + c.gap);
    ASSERT_EQ(recorded.lines.size(), 1u);
    const std::string said = recorded.lines[0].substr(recorded.lines[0].find(' ', 6));
    if (*c.report != '\0') {
      EXPECT_EQ(said, c.report);
      EXPECT_EQ(again.effect.fault, c.fault);
      // Only once.
      EXPECT_NE(chaos.Take(kGain, key, now + c.gap + 1s).effect.fault, KnobFault::kNone);
      EXPECT_EQ(recorded.lines.size(), 2u);
      EXPECT_NE(recorded.lines[1].find(" fault "), std::string::npos) << recorded.lines[1];
    } else {
      EXPECT_EQ(said.rfind(" fault ", 0), 0u) << "drawn afresh: " << said;
      EXPECT_NE(again.effect.fault, KnobFault::kNone);
    }
  }
}

TEST(Chaos, TheLoginEndsAtTheFirstGameCallAfterTheLapseAndFaultsStop) {
  Recorded recorded;
  const Clock::time_point start{};
  Chaos chaos(Options(9, 1000, 60s),
              recorded.Sink(), start);
  EXPECT_FALSE(chaos.Take(kGain, "a", start + 59s).endLogin);
  EXPECT_FALSE(chaos.Take("/login", "b", start + 61s).endLogin) << "not a game call";
  recorded.lines.clear();
  const auto lapse = chaos.Take(kGain, "c", start + 62s);
  EXPECT_TRUE(lapse.endLogin);
  EXPECT_EQ(lapse.effect.fault, KnobFault::kNone);
  EXPECT_EQ(recorded.lines, std::vector<std::string>{"chaos 62.000 lapse /cgi-bin/rosary0904_gain"});
  for (int i = 0; i < 20; ++i) {
    const auto after = chaos.Take(kGain, std::to_string(i), start + 63s + std::chrono::seconds(i));
    EXPECT_FALSE(after.endLogin);
    EXPECT_EQ(after.effect.fault, KnobFault::kNone);
  }
  EXPECT_EQ(recorded.lines.size(), 1u);
}

// In the server: the lapse ends the caller's login, so the call is answered as for a lapsed
// login.
TEST(Chaos, TheServerEndsTheLoginAtTheLapse) {
  std::vector<std::string> lines;
  ServerOptions options;
  options.chaos = Options(1, 0, 1ms);
  options.chaosSink = [&lines](const std::string& line) { lines.push_back(line); };
  LocalGameServer server(options);
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(server.world().CreateAccount(10001, "rose", "小花"));
  const std::string cookie = server.world().CreateLogin(10001);
  ASSERT_TRUE(server.world().SignedInUin(cookie));
  std::this_thread::sleep_for(5ms);  // past the lapse
  test::HttpTestClient client(server.BaseUrl());
  const auto answer =
      client.Post("/cgi-bin/rosary0909_get_init_first_self", {{"Cookie", cookie}},
                  "gprand=0.1897265613079071&benew0908=1&selforfriend=0",
                  "application/x-www-form-urlencoded");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "{\"result\":-1,\"resultstr\":\"\xC4\xFA\xBB\xB9\xC3\xBB\xD3\xD0\xB5\xC7\xC2\xBC\"}");
  EXPECT_FALSE(server.world().SignedInUin(cookie));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(" lapse /cgi-bin/rosary0909_get_init_first_self")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(" refused /cgi-bin/rosary0909_get_init_first_self")) << lines[1];
}

// A game call the world refuses is reported, so that a client's reasonless failure lines
// (care actions) can be told from injected faults; answers of success are not.
TEST(Chaos, TheServerReportsEachRefusedGameCall) {
  std::vector<std::string> lines;
  ServerOptions options;
  options.chaos = Options(1, 0);
  options.chaosSink = [&lines](const std::string& line) { lines.push_back(line); };
  LocalGameServer server(options);
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(server.world().CreateAccount(10001, "rose", "小花"));
  const std::string cookie = server.world().CreateLogin(10001);
  test::HttpTestClient client(server.BaseUrl());
  const auto call = [&](const char* path, const char* body) {
    return client.Post(path, {{"Cookie", cookie}}, body, "application/x-www-form-urlencoded");
  };
  ASSERT_TRUE(call("/cgi-bin/rosary0909_get_init_first_self",
                   "gprand=0.1897265613079071&benew0908=1&selforfriend=0"));
  ASSERT_TRUE(call("/cgi-bin/rosary0904_plant_action",  // no plant on plot 3: refused
                   "gprand=0.1897265613079071&benew0908=1&soilno=3&frienduin=10001&actiontype=1"));
  ASSERT_TRUE(client.Get("/no-such-page"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(" refused /cgi-bin/rosary0904_plant_action")) << lines[0];
}

}  // namespace
}  // namespace floravin::server
