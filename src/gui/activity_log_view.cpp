/*
 * Mirrors the activity log in a text box. The log's callback merges each change into a
 * mutex-guarded inbox and queues a Flush unless one is already waiting; Flush then takes
 * everything gathered so far on the view's own thread and updates the box. A burst of log lines
 * can thus cost a single update.
 */
#include "gui/activity_log_view.h"

#include <QScrollBar>
#include <QTextCursor>
#include <mutex>
#include <string>

namespace floravin {

struct ActivityLogView::Inbox {
  std::mutex mutex;
  bool replace = false;  // the box's content is to be replaced by text
  std::string text;      // what to append, or the whole new content
  bool scheduled = false;
  ActivityLogView* receiver = nullptr;
};

namespace {

// The log's lines end in CR LF; the box breaks lines at LF.
QString ForDisplay(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace

ActivityLogView::ActivityLogView(ActivityLog& log, QPlainTextEdit* box, QObject* parent)
    : QObject(parent), log_(log), box_(box), inbox_(std::make_shared<Inbox>()) {
  inbox_->receiver = this;
  // The callback holds its own share of the inbox, so a call that overlaps the view's destruction
  // still has a mutex to lock and finds receiver null.
  subscription_ = log_.SubscribeWithContent([inbox = inbox_](const ActivityLog::Change& change) {
    std::lock_guard lock(inbox->mutex);
    if (!inbox->receiver) return;
    if (change.kind == ActivityLog::Change::Kind::Replaced) {
      inbox->replace = true;
      inbox->text = change.text;
    } else {
      inbox->text += change.text;
    }
    if (inbox->scheduled) return;
    inbox->scheduled = true;
    // Still under the lock, so the destructor cannot clear receiver and finish before the call is
    // queued; Qt drops the queued calls of a destroyed object.
    ActivityLogView* receiver = inbox->receiver;
    QMetaObject::invokeMethod(
        receiver, [receiver] { receiver->Flush(); }, Qt::QueuedConnection);
  });
  Flush();
}

ActivityLogView::~ActivityLogView() {
  {
    std::lock_guard lock(inbox_->mutex);
    inbox_->receiver = nullptr;
  }
  log_.Unsubscribe(subscription_);
}

void ActivityLogView::Flush() {
  bool replace = false;
  std::string text;
  {
    std::lock_guard lock(inbox_->mutex);
    replace = std::exchange(inbox_->replace, false);
    text.swap(inbox_->text);
    inbox_->scheduled = false;
  }
  // An empty text with replace set still goes on, because it has to clear the box.
  if (!box_ || (!replace && text.empty())) return;
  if (replace) {
    box_->setPlainText(ForDisplay(text));
  } else {
    QTextCursor cursor(box_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ForDisplay(text));
  }
  box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}

}  // namespace floravin
