/*
 * Checks the text the activity log keeps and the changes its listeners hear, on one thread and
 * with several racing. A logged message becomes one entry, stamped from the clock, and is passed
 * to the listeners as a Change; appended in order, these changes have to give the same text as
 * Text(). SubscribeWithContent first hands over what is already kept, then the lines that follow.
 * A ManualClock fixes the stamp where whole texts are compared, and latches or joins put the
 * threads into a known state before anything is read.
 */
#include "log/activity_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <string>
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
  // A line break inside a message is kept, and the second row gets no stamp of its own.
  log.LogActivity("two\r\nrows");
  EXPECT_EQ(log.Text(),
            "[2009-9-5 8:3:7]-卖出 红玫瑰 12 件,获得 1200 金币\r\n"
            "[2009-9-5 8:3:7]-two\r\nrows\r\n");
}

// A once-per-run line is written by the first caller only, however many threads race for it;
// another key and another log (the next run) write their own.
TEST(ActivityLog, AOnceLineIsWrittenOncePerLogWhateverTheRace) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  std::atomic<int> written = 0;
  {
    // Holds all eight threads until the last has arrived, so that their first calls really
    // compete.
    std::latch start(8);
    // A jthread joins when it is destroyed, so the end of this block guarantees that all 800 calls
    // are done before the count is read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int i = 0; i < 100; ++i) written += log.LogActivityOnce("water", "不浇水") ? 1 : 0;
      });
    }
  }
  EXPECT_EQ(written, 1);
  EXPECT_TRUE(log.LogActivityOnce("roses", "不送花"));
  EXPECT_FALSE(log.LogActivityOnce("roses", "不送花"));
  EXPECT_EQ(log.Text(), "[2009-9-5 8:3:7]-不浇水\r\n[2009-9-5 8:3:7]-不送花\r\n");
  ActivityLog nextRun(clock);
  EXPECT_TRUE(nextRun.LogActivityOnce("water", "不浇水"));
}

TEST(ActivityLog, AnEntryCanNeitherDriveATerminalNorGrowWithoutEnd) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  // Holds two terminal sequences, one to clear the screen and one to set the title, then a tab, a
  // lone CR and a DEL. Each sequence is replaced as a whole by one U+FFFD (EF BF BD in UTF-8), and
  // so is each of the three single characters: five marks in all.
  log.LogActivity("偷取好友 \x1b[2J\x1b]0;title\x07坏人\tA\rB\x7f (10002)");
  // 5001 characters are cut to 4000, the x and 3999 y, and an ellipsis (E2 80 A6) marks the cut.
  log.LogActivity("x" + std::string(5000, 'y'));
  EXPECT_EQ(log.Text(),
            "[2009-9-5 8:3:7]-偷取好友 \xEF\xBF\xBD\xEF\xBF\xBD坏人\xEF\xBF\xBD"
            "A\xEF\xBF\xBD" "B\xEF\xBF\xBD (10002)\r\n"
            "[2009-9-5 8:3:7]-x" + std::string(3999, 'y') + "\xE2\x80\xA6\r\n");
}

TEST(ActivityLog, ReplaceKeepsOnlyTheNoticeAndLaterLinesFollowIt) {
  ManualClock clock(LocalTime{2020, 2, 3, 4, 5, 6});
  ActivityLog log(clock);
  std::vector<ActivityLog::Change> changes;
  log.Subscribe([&](const ActivityLog::Change& c) { changes.push_back(c); });
  log.LogActivity("a");
  // The notice goes in as it is: no stamp is put before it and no line end is added.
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
  // Fewer lines than the log keeps: this view does not drop the oldest ones.
  constexpr int kMostLines = static_cast<int>(kKeptLogEntries / 2);
  std::jthread writer([&] {
    for (int i = 0; !stop && i < kMostLines; ++i) log.LogActivity(std::to_string(i));
  });
  while (log.Text().size() < 1000) std::this_thread::yield();
  // At least 1000 bytes are logged by now and the writer is still running, so the subscription has
  // to join old content and new lines without a gap or a repeat.
  std::string view;
  log.SubscribeWithContent([&](const ActivityLog::Change& c) {
    if (c.kind == ActivityLog::Change::Kind::Replaced) view.clear();
    view += c.text;
  });
  stop = true;
  writer.join();
  // Compared after the join, when no thread logs any more and both texts are final.
  EXPECT_EQ(view, log.Text());
}

TEST(ActivityLog, ConcurrentAppendsNeverMixLines) {
  ActivityLog log;
  std::string heard;
  // Appends without a lock of its own, although eight threads log: the test relies on the log
  // delivering one change at a time.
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
    // Skips "]-" (2 bytes) and 线程 (two characters of 3 bytes in UTF-8), 8 bytes in all, to reach
    // the thread number.
    const int t = static_cast<int>(TextToInt(line.substr(dash + 8)));
    // Threads may interleave in any way, but the lines of one thread have to count up from 0
    // without a gap.
    ASSERT_EQ(line.substr(line.find("-第")), "-第" + std::to_string(nextPerThread[t]++) + "行");
  }
}

TEST(ActivityLog, KeepsTheNewestEntriesAndDropsTheOldestOffTheTop) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  ASSERT_EQ(kKeptLogEntries, 10000u);
  for (std::size_t i = 0; i < kKeptLogEntries + 5; ++i) {
    // Every thousandth message spans two rows: entries are counted, not rows.
    log.LogActivity(i % 1000 == 0 ? "第" + std::to_string(i) + "行\r\n续" : std::to_string(i));
  }
  const std::string text = log.Text();
  // 10005 messages numbered from 0 are five too many, so 0 to 4 are gone and 5 is at the top.
  EXPECT_TRUE(text.starts_with("[2009-9-5 8:3:7]-5\r\n[2009-9-5 8:3:7]-6\r\n")) << text.substr(0, 80);
  EXPECT_TRUE(text.ends_with("[2009-9-5 8:3:7]-10004\r\n"));
  auto rows = Split(text, "\r\n");
  rows.pop_back();  // after the final CR LF
  // The two-row messages still kept are 1000, 2000 and so on to 10000, ten of them; number 0 was
  // dropped. That makes 10010 rows.
  EXPECT_EQ(rows.size(), kKeptLogEntries + 10) << "10000 entries, ten of them on two rows";

  // A view attached now gets exactly what is kept, entry by entry.
  std::vector<ActivityLog::Change> heard;
  log.SubscribeWithContent([&](const ActivityLog::Change& c) { heard.push_back(c); });
  // The kept text arrives as one change, not as one per entry; entrySizes tells a view where each
  // entry ends.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].text, text);
  ASSERT_EQ(heard[0].entrySizes.size(), kKeptLogEntries);
  EXPECT_EQ(heard[0].entrySizes[0], std::string("[2009-9-5 8:3:7]-5\r\n").size());
  // The first kept entry is number 5, so index 995 is message 1000, whose size covers both of its
  // rows.
  EXPECT_EQ(heard[0].entrySizes[995], std::string("[2009-9-5 8:3:7]-第1000行\r\n续\r\n").size());
}

// A listener that stalls (a full pipe, a frozen GUI) holds up only the thread that delivers
// to it: other threads keep logging, and every line reaches the listener in order later.
TEST(ActivityLog, AStalledListenerDoesNotHoldUpOtherThreadsLogging) {
  ManualClock clock(LocalTime{2020, 2, 3, 4, 5, 6});
  ActivityLog log(clock);
  // The first latch tells the test that the listener is stuck, the second sets it free.
  std::latch listenerStuck(1), releaseListener(1);
  std::vector<std::string> heard;
  log.Subscribe([&](const ActivityLog::Change& c) {
    // Stalls on the first change alone; the later ones pass straight through.
    if (heard.empty()) {
      listenerStuck.count_down();
      releaseListener.wait();
    }
    heard.push_back(c.text);
  });
  std::jthread stalledWriter([&] { log.LogActivity("first"); });
  listenerStuck.wait();

  auto others = std::async(std::launch::async, [&] {
    for (int i = 0; i < 3; ++i) log.LogActivity("other " + std::to_string(i));
  });
  // The time limit turns a blocked LogActivity into a failed check instead of a test that hangs.
  const bool othersReturned = others.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  const std::string textWhileStalled = log.Text();
  // Has to come before the ASSERT below: leaving the test with the listener still stuck would
  // block for good in the destructors that wait for the threads.
  releaseListener.count_down();
  // Once the stalled call has returned, the lines logged meanwhile have to be delivered too, so
  // heard is complete and can be read.
  stalledWriter.join();
  ASSERT_TRUE(othersReturned) << "LogActivity waited for a stalled listener";
  const std::string expected =
      "[2020-2-3 4:5:6]-first\r\n[2020-2-3 4:5:6]-other 0\r\n"
      "[2020-2-3 4:5:6]-other 1\r\n[2020-2-3 4:5:6]-other 2\r\n";
  EXPECT_EQ(textWhileStalled, expected);
  EXPECT_EQ(heard, (std::vector<std::string>{"[2020-2-3 4:5:6]-first\r\n",
                                             "[2020-2-3 4:5:6]-other 0\r\n",
                                             "[2020-2-3 4:5:6]-other 1\r\n",
                                             "[2020-2-3 4:5:6]-other 2\r\n"}));
}

// Listeners run outside the log's lock, so one may log itself; its line follows in order.
TEST(ActivityLog, AListenerMayLogAndItsLineFollowsInOrder) {
  ManualClock clock(LocalTime{2020, 2, 3, 4, 5, 6});
  ActivityLog log(clock);
  std::string heard;
  log.Subscribe([&](const ActivityLog::Change& c) {
    heard += c.text;
    // The line logged here does not match this test itself, so the listener does not go on calling
    // itself.
    if (c.text.find("]-卖出") != std::string::npos) log.LogActivity("已记录");
  });
  log.LogActivity("卖出 红玫瑰 1 件,获得 100 金币");
  log.LogActivity("下一行");
  const std::string expected =
      "[2020-2-3 4:5:6]-卖出 红玫瑰 1 件,获得 100 金币\r\n[2020-2-3 4:5:6]-已记录\r\n"
      "[2020-2-3 4:5:6]-下一行\r\n";
  EXPECT_EQ(log.Text(), expected);
  EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace floravin
