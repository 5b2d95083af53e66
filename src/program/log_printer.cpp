/*
 * Passes log entries from the logging threads to one writer thread through a queue guarded by a
 * mutex. The subscription callback only queues and notifies, so the slow stream work stays on the
 * writer. One condition variable serves both sides, waking the writer for new entries or a stop
 * and waking Drain after a batch.
 */
#include "program/log_printer.h"

#include <utility>

#include "text/text_ops.h"

namespace floravin {

LogPrinter::LogPrinter(ActivityLog& log, std::ostream& out, std::ostream& problems)
    : log_(log), out_(out), problems_(problems) {
  writer_ = std::thread([this] { Run(); });
  subscription_ = log_.SubscribeWithContent([this](const ActivityLog::Change& change) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(change.text);
      if (waiting_.size() > kKeptLogEntries) {
        waiting_.pop_front();
        ++dropped_;
      }
    }
    changed_.notify_all();
  });
}

LogPrinter::~LogPrinter() {
  // Unsubscribing comes first, so the queue stops growing before the writer is told to empty it
  // and end.
  log_.Unsubscribe(subscription_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void LogPrinter::Drain() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.empty() && !writing_; });
}

void LogPrinter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
    if (waiting_.empty()) return;
    std::deque<std::string> lines = std::exchange(waiting_, {});
    const std::size_t dropped = std::exchange(dropped_, 0);
    // Set under the same lock that empties the queue; otherwise Drain could return while this
    // batch is still unwritten.
    writing_ = true;
    lock.unlock();
    if (dropped > 0) {
      problems_ << "floravin: 标准输出阻塞, " << dropped << " 行日志没有输出" << std::endl;
    }
    for (const std::string& text : lines) out_ << RemoveAll(text, "\r");
    out_ << std::flush;
    lock.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

}  // namespace floravin
