#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <deque>
#include <memory>

#include "log/activity_log.h"
#include "qt/gui_thread_tasks.h"

namespace floravin {

// Shows an ActivityLog in a read-only text box. Lines may be logged on any thread; the box is
// brought up to date on the GUI thread once per event-loop pass (appends at the end, a
// replacement replaces everything) and then scrolled to the newest line. It starts with what
// the log already holds and, like the log, keeps the newest kKeptLogEntries entries: older
// ones drop off the top. The box keeps no undo history.
class ActivityLogView : public QObject {
  Q_OBJECT
 public:
  ActivityLogView(ActivityLog& log, QPlainTextEdit* box, QObject* parent = nullptr);
  ~ActivityLogView() override;

  // Brings the box up to date now instead of at the next event-loop pass.
  void Flush();

 protected:
  // The wake-up for new entries (see the constructor).
  void customEvent(QEvent* event) override;

 private:
  // The log's changes not yet shown, from any thread.
  struct LogChanges {
    bool replace = false;             // the box's content is to be replaced by entries
    std::deque<std::string> entries;  // what to append, or the whole new content
    void Add(const ActivityLog::Change& change);
  };
  using Inbox = GuiThreadInbox<LogChanges>;

  ActivityLog& log_;
  QPointer<QPlainTextEdit> box_;
  std::shared_ptr<Inbox> inbox_;
  // The length of each entry shown, in the box's characters, oldest first.
  std::deque<int> shownLengths_;
  int subscription_ = 0;
};

}  // namespace floravin
