#include "program/log_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <sstream>
#include <streambuf>
#include <string>

namespace floravin {
namespace {

// A standard output that stalls: its first write waits until the test lets it go, as a
// terminal on hold or a full pipe would.
class StallingOutput final : public std::streambuf {
 public:
  std::latch stalled{1};
  std::latch release{1};

  std::string Written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    StallOnce();
    std::lock_guard lock(mutex_);
    written_.append(bytes, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
  }

 private:
  void StallOnce() {
    if (first_) {
      first_ = false;
      stalled.count_down();
      release.wait();
    }
  }

  bool first_ = true;  // only the printer's thread writes
  std::mutex mutex_;
  std::string written_;
};

TEST(LogPrinter, AStalledOutputDoesNotHoldUpLoggingAndGetsEveryLineInOrder) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  log.LogActivity("正在初始化: 植物信息");
  StallingOutput output;
  std::ostream out(&output);
  std::ostringstream problems;
  {
    LogPrinter printer(log, out, problems);
    output.stalled.wait();
    // The printer's thread is stuck in the output; workers keep logging.
    auto workers = std::async(std::launch::async, [&] {
      for (int i = 0; i < 50; ++i) log.LogActivity("第" + std::to_string(i) + "行\r\n续");
    });
    const bool returned = workers.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    output.release.count_down();
    ASSERT_TRUE(returned) << "LogActivity waited for standard output";
    printer.Drain();
  }
  std::string expected = "[2009-9-5 8:3:7]-正在初始化: 植物信息\n";
  for (int i = 0; i < 50; ++i) expected += "[2009-9-5 8:3:7]-第" + std::to_string(i) + "行\n续\n";
  EXPECT_EQ(output.Written(), expected);
  EXPECT_EQ(problems.str(), "");
}

// Past kKeptLogEntries waiting lines the oldest go, and the count is told once the output
// moves again.
TEST(LogPrinter, AnOutputStalledForLongDropsTheOldestLinesAndSaysHowMany) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  log.LogActivity("开始");
  StallingOutput output;
  std::ostream out(&output);
  std::ostringstream problems;
  {
    LogPrinter printer(log, out, problems);
    output.stalled.wait();  // stuck writing "开始"
    for (std::size_t i = 0; i < kKeptLogEntries + 7; ++i) log.LogActivity(std::to_string(i));
    output.release.count_down();
  }
  EXPECT_EQ(problems.str(), "floravin: 标准输出阻塞, 7 行日志没有输出\n");
  const std::string written = output.Written();
  EXPECT_TRUE(written.starts_with("[2009-9-5 8:3:7]-开始\n[2009-9-5 8:3:7]-7\n")) << written.substr(0, 80);
  EXPECT_TRUE(written.ends_with("[2009-9-5 8:3:7]-10006\n"));
}

}  // namespace
}  // namespace floravin
