#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace floravin {

// "2009-9-5 8:3:7": year-month-day hour:minute:second, no leading zeros.
std::string LogTimestamp(const LocalTime& t);
std::string LogTimestamp(const Clock& clock);

// The activity log: the user's record of everything the bot does, one line per event.
// Any thread appends; each line goes in as one operation, so lines never mix. Listeners
// (the window, the headless printer) hear every change in the order it happened.
class ActivityLog {
 public:
  struct Change {
    enum class Kind { Appended, Replaced };
    Kind kind;
    std::string text;  // the appended line, or the whole new content
  };
  using Listener = std::function<void(const Change&)>;

  explicit ActivityLog(const Clock& clock = SystemClock::Instance());

  // Appends "[" + timestamp + "]-" + message + "\r\n".
  void LogActivity(std::string_view message);
  // Replaces the whole content (the clear-log notice).
  void Replace(std::string text);
  std::string Text() const;

  // The listener is called with the log's lock held, so it must not call back into the log;
  // it should hand the change on (post it to a GUI thread, write it to a stream) and return.
  int Subscribe(Listener listener);
  // Like Subscribe, but the listener first hears the current content as a Replaced change,
  // in the same step, so a view attached late misses no line and sees none twice.
  int SubscribeWithContent(Listener listener);
  void Unsubscribe(int id);

 private:
  void Publish(const Change& change);

  const Clock& clock_;
  mutable std::mutex mutex_;
  std::string text_;
  std::map<int, Listener> listeners_;
  int nextId_ = 1;
};

}  // namespace floravin
