#include "log/activity_log.h"

#include <utility>

namespace floravin {

std::string LogTimestamp(const LocalTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) +
         " " + std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" +
         std::to_string(t.second);
}

std::string LogTimestamp(const Clock& clock) { return LogTimestamp(clock.Local()); }

ActivityLog::ActivityLog(const Clock& clock) : clock_(clock) {}

void ActivityLog::LogActivity(std::string_view message) {
  std::string line = "[" + LogTimestamp(clock_) + "]-";
  line.append(message);
  line += "\r\n";
  std::lock_guard lock(mutex_);
  text_ += line;
  Publish(Change{Change::Kind::Appended, std::move(line)});
}

void ActivityLog::Replace(std::string text) {
  std::lock_guard lock(mutex_);
  text_ = text;
  Publish(Change{Change::Kind::Replaced, std::move(text)});
}

std::string ActivityLog::Text() const {
  std::lock_guard lock(mutex_);
  return text_;
}

int ActivityLog::Subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

int ActivityLog::SubscribeWithContent(Listener listener) {
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  listener(Change{Change::Kind::Replaced, text_});
  listeners_.emplace(id, std::move(listener));
  return id;
}

void ActivityLog::Unsubscribe(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void ActivityLog::Publish(const Change& change) {
  for (auto& [id, listener] : listeners_) listener(change);
}

}  // namespace floravin
