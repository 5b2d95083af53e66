#include "log/activity_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "text/text_ops.h"

namespace floravin {
namespace {

TEST(LogTimestamp, WritesEveryFieldWithoutLeadingZeros) {
  struct Case {
    LocalTime time;
    const char* expected;
  };
  const Case cases[] = {
      {{2009, 9, 5, 8, 3, 7}, "2009-9-5 8:3:7"},
      {{2009, 12, 25, 23, 59, 59}, "2009-12-25 23:59:59"},
      {{2026, 1, 1, 0, 0, 0}, "2026-1-1 0:0:0"},
  };
  for (const auto& c : cases) EXPECT_EQ(LogTimestamp(c.time), c.expected);
}

TEST(ActivityLog, LineIsTimestampDashMessageCrLf) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  log.LogActivity("卖出 红玫瑰 12 件,获得 1200 金币");
  log.LogActivity("two\r\nrows");
  EXPECT_EQ(log.Text(),
            "[2009-9-5 8:3:7]-卖出 红玫瑰 12 件,获得 1200 金币\r\n"
            "[2009-9-5 8:3:7]-two\r\nrows\r\n");
}

TEST(ActivityLog, ReplaceKeepsOnlyTheNoticeAndLaterLinesFollowIt) {
  ManualClock clock(LocalTime{2020, 2, 3, 4, 5, 6});
  ActivityLog log(clock);
  std::vector<ActivityLog::Change> changes;
  log.Subscribe([&](const ActivityLog::Change& c) { changes.push_back(c); });
  log.LogActivity("a");
  log.Replace("notice\r\n");
  log.LogActivity("b");
  EXPECT_EQ(log.Text(), "notice\r\n[2020-2-3 4:5:6]-b\r\n");
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[1].kind, ActivityLog::Change::Kind::Replaced);
  EXPECT_EQ(changes[2].text, "[2020-2-3 4:5:6]-b\r\n");
}

TEST(ActivityLog, LateSubscriberSeesEveryLineExactlyOnceWhileOthersWrite) {
  ActivityLog log;
  std::atomic<bool> stop = false;
  std::jthread writer([&] {
    for (int i = 0; !stop; ++i) log.LogActivity(std::to_string(i));
  });
  while (log.Text().size() < 1000) std::this_thread::yield();
  std::string view;
  log.SubscribeWithContent([&](const ActivityLog::Change& c) {
    if (c.kind == ActivityLog::Change::Kind::Replaced) view.clear();
    view += c.text;
  });
  stop = true;
  writer.join();
  EXPECT_EQ(view, log.Text());
}

TEST(ActivityLog, ConcurrentAppendsNeverMixLines) {
  ActivityLog log;
  std::string heard;
  log.Subscribe([&](const ActivityLog::Change& c) { heard += c.text; });
  constexpr int kThreads = 8, kLines = 500;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        for (int i = 0; i < kLines; ++i)
          log.LogActivity("线程" + std::to_string(t) + "-第" + std::to_string(i) + "行");
      });
  }
  const std::string text = log.Text();
  EXPECT_EQ(text, heard);
  auto lines = Split(text, "\r\n");
  lines.pop_back();  // after the final CR LF
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> nextPerThread(kThreads, 0);
  for (const auto& line : lines) {
    const auto dash = line.find("]-线程");
    ASSERT_NE(dash, std::string::npos) << line;
    const int t = static_cast<int>(TextToInt(line.substr(dash + 8)));
    ASSERT_EQ(line.substr(line.find("-第")), "-第" + std::to_string(nextPerThread[t]++) + "行");
  }
}

}  // namespace
}  // namespace floravin
