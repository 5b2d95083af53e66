#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "log/activity_log.h"

namespace floravin {

// Writes an activity log to a stream as it grows (headless mode's standard output): one line
// per log line, CR LF as plain line breaks, starting with what the log already holds. The
// writing is done by a thread of its own, so a stream that stalls (a terminal on hold, a
// full pipe) never holds up a thread that logs. While the stream stalls at most
// kKeptLogEntries entries wait; older ones are dropped, and how many is told on `problems`
// once the stream moves again.
class LogPrinter {
 public:
  LogPrinter(ActivityLog& log, std::ostream& out, std::ostream& problems);
  // Writes what is still waiting, then stops.
  ~LogPrinter();
  LogPrinter(const LogPrinter&) = delete;
  LogPrinter& operator=(const LogPrinter&) = delete;

  // Waits until everything logged so far is written and flushed.
  void Drain();

 private:
  void Run();

  ActivityLog& log_;
  std::ostream& out_;
  std::ostream& problems_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  std::size_t dropped_ = 0;
  bool writing_ = false;
  bool stopping_ = false;
  int subscription_ = 0;
  std::thread writer_;
};

}  // namespace floravin
