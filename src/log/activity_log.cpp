/*
 * Keeps the bounded list of log entries and hands changes to subscribers one at a time in the
 * order they were made. Writers change entries_ under mutex_, and Publish numbers the change and
 * queues it; the first thread to enter Deliver empties the queue for all, releasing mutex_ around
 * the listener calls. The numbers decide which changes a subscriber hears.
 */
#include "log/activity_log.h"

#include <utility>

#include "text/utf8.h"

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
  line += LogSafeText(message, kLogEntryCharacters, true);
  line += "\r\n";
  std::unique_lock lock(mutex_);
  entries_.push_back(line);
  // One entry goes in per call, so dropping one is enough to hold the bound. The published change
  // does not mention the drop.
  if (entries_.size() > kKeptLogEntries) entries_.pop_front();
  Publish(lock, Change{Change::Kind::Appended, std::move(line), {}});
}

bool ActivityLog::LogActivityOnce(std::string_view key, std::string_view message) {
  {
    std::lock_guard lock(mutex_);
    // The lock must end with this block: LogActivity takes the same mutex, which is not recursive.
    if (!onceKeys_.emplace(key).second) return false;
  }
  LogActivity(message);
  return true;
}

void ActivityLog::Replace(std::string text) {
  std::unique_lock lock(mutex_);
  entries_.clear();
  // The text is stored as given, without timestamp or added line break, so it must end in "\r\n"
  // for the next entry to start on its own line.
  if (!text.empty()) entries_.push_back(text);
  Publish(lock, ContentChange());
}

std::string ActivityLog::Text() const {
  std::lock_guard lock(mutex_);
  return ContentChange().text;
}

// Needs mutex_ held by the caller. Entries of 20 and 35 bytes give a text of 55 bytes and
// entrySizes {20, 35}.
ActivityLog::Change ActivityLog::ContentChange() const {
  Change change{Change::Kind::Replaced, {}, {}};
  std::size_t size = 0;
  for (const std::string& entry : entries_) size += entry.size();
  change.text.reserve(size);
  change.entrySizes.reserve(entries_.size());
  for (const std::string& entry : entries_) {
    change.text += entry;
    change.entrySizes.push_back(entry.size());
  }
  return change;
}

int ActivityLog::Subscribe(Listener listener) {
  std::lock_guard lock(mutex_);
  const int id = nextId_++;
  auto subscriber = std::make_shared<Subscriber>();
  subscriber->listener = std::move(listener);
  // With lastChange_ at 7 the subscriber starts at change 8, so changes still queued from earlier
  // are not sent to it.
  subscriber->firstChange = lastChange_ + 1;
  subscribers_.emplace(id, std::move(subscriber));
  return id;
}

int ActivityLog::SubscribeWithContent(Listener listener) {
  std::unique_lock lock(mutex_);
  const int id = nextId_++;
  auto subscriber = std::make_shared<Subscriber>();
  subscriber->listener = std::move(listener);
  subscriber->firstChange = lastChange_ + 1;
  subscribers_.emplace(id, std::move(subscriber));
  // Queued behind the changes it already holds, ahead of every later one.
  undelivered_.push_back(Delivery{ContentChange(), lastChange_, id});
  // This usually calls the listener before the id is returned; if another thread is delivering,
  // that thread makes the call, perhaps later.
  Deliver(lock);
  return id;
}

void ActivityLog::Unsubscribe(int id) {
  std::shared_ptr<Subscriber> subscriber;
  {
    std::lock_guard lock(mutex_);
    const auto found = subscribers_.find(id);
    if (found == subscribers_.end()) return;
    subscriber = std::move(found->second);
    subscribers_.erase(found);
  }
  // Waits for a running call with mutex_ already released, because that listener may be logging
  // and need it. Setting removed under this lock also stops a Deliver that has already collected
  // the subscriber.
  std::lock_guard calling(subscriber->calling);
  subscriber->removed = true;
}

void ActivityLog::Publish(std::unique_lock<std::mutex>& lock, Change change) {
  // Counted even when nobody listens, so that firstChange stays right for later subscribers.
  const std::uint64_t number = ++lastChange_;
  if (subscribers_.empty() && undelivered_.empty()) return;
  undelivered_.push_back(Delivery{std::move(change), number, 0});
  Deliver(lock);
}

void ActivityLog::Deliver(std::unique_lock<std::mutex>& lock) {
  // Also covers a listener that logs: its change is queued and the loop further up the stack picks
  // it up.
  if (delivering_) return;  // that thread delivers this change too, in its turn
  delivering_ = true;
  while (!undelivered_.empty()) {
    const Delivery delivery = std::move(undelivered_.front());
    undelivered_.pop_front();
    std::vector<std::shared_ptr<Subscriber>> listeners;
    for (const auto& [id, subscriber] : subscribers_) {
      const bool hears = delivery.onlyFor != 0 ? id == delivery.onlyFor
                                               : subscriber->firstChange <= delivery.number;
      if (hears) listeners.push_back(subscriber);
    }
    lock.unlock();
    for (const auto& subscriber : listeners) {
      std::lock_guard calling(subscriber->calling);
      if (subscriber->removed) continue;
      try {
        subscriber->listener(delivery.change);
      } catch (...) {
        // A listener's failure is its own; the log and the other listeners go on.
      }
    }
    // The queue is checked and delivering_ cleared under one hold of the lock, so no change can
    // slip in between and stay undelivered.
    lock.lock();
  }
  delivering_ = false;
}

}  // namespace floravin
