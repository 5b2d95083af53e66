#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"

namespace floravin {

// "2009-9-5 8:3:7": year-month-day hour:minute:second, no leading zeros.
std::string LogTimestamp(const LocalTime& t);
std::string LogTimestamp(const Clock& clock);

// The most characters of one entry's message.
inline constexpr std::size_t kLogEntryCharacters = 4000;

// How many entries the log keeps (and its views show): a run of weeks stays small, the
// oldest entries drop off the top.
inline constexpr std::size_t kKeptLogEntries = 10000;

// The activity log: the user's record of everything the bot does, one entry per event.
// Any thread appends; each entry goes in as one operation, so lines never mix. Listeners
// (the window, the headless printer) hear every change in the order the changes went in.
//
// Listeners are called outside the log's lock: a thread that appends while another thread
// is delivering changes leaves its change to that thread and returns at once, so a
// listener that stalls holds up only the thread delivering to it, never another writer.
class ActivityLog {
 public:
  struct Change {
    enum class Kind { Appended, Replaced };
    Kind kind;
    std::string text;  // the appended entry, or the whole new content
    // Replaced: the sizes in bytes of the entries text is made of, in order.
    std::vector<std::size_t> entrySizes;
  };
  using Listener = std::function<void(const Change&)>;

  explicit ActivityLog(const Clock& clock = SystemClock::Instance());

  // Appends the entry "[" + timestamp + "]-" + message + "\r\n"; beyond kKeptLogEntries the
  // oldest entry goes. The message is made safe first (LogSafeText with its "\r\n" pairs
  // kept): a control character or escape sequence becomes U+FFFD and past
  // kLogEntryCharacters it is cut, so that no text a server sent can drive a terminal or
  // make an entry without end.
  void LogActivity(std::string_view message);
  // Appends the entry as LogActivity does, the first time key is given to this log (one log
  // is one run), and nothing later; true when it appended.
  bool LogActivityOnce(std::string_view key, std::string_view message);
  // Replaces the whole content with one entry (the clear-log notice); empty text clears.
  void Replace(std::string text);
  // The kept entries, oldest first, as one text.
  std::string Text() const;

  // The listener hears every change made after this call. It must return promptly (hand the
  // change on: post it to a GUI thread, queue it for a writer) and must not unsubscribe
  // itself; it may log.
  int Subscribe(Listener listener);
  // Like Subscribe, but the listener first hears the current content as a Replaced change,
  // so a view attached late misses no entry and sees none twice.
  int SubscribeWithContent(Listener listener);
  // After it returns the listener is not called any more (a call under way is waited for).
  void Unsubscribe(int id);

 private:
  struct Subscriber {
    Listener listener;
    std::uint64_t firstChange = 0;  // the number of the first change it hears
    std::mutex calling;             // held while it is called
    bool removed = false;
  };
  struct Delivery {
    Change change;
    std::uint64_t number = 0;  // counted from 1 in the order changes went in
    int onlyFor = 0;           // a subscriber's first content: for that one alone
  };

  // Queues a change for the listeners and, unless another thread is delivering already,
  // delivers every queued change in order. Called with lock held; returns with it held.
  void Publish(std::unique_lock<std::mutex>& lock, Change change);
  void Deliver(std::unique_lock<std::mutex>& lock);
  Change ContentChange() const;

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::deque<std::string> entries_;
  std::set<std::string, std::less<>> onceKeys_;
  std::map<int, std::shared_ptr<Subscriber>> subscribers_;
  int nextId_ = 1;
  std::uint64_t lastChange_ = 0;
  std::deque<Delivery> undelivered_;
  bool delivering_ = false;
};

}  // namespace floravin
