#include "qt/activity_log_view.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <string>
#include <utility>

#include "qt/gui_thread_tasks.h"

namespace floravin {

void ActivityLogView::LogChanges::Add(const ActivityLog::Change& change) {
  if (change.kind == ActivityLog::Change::Kind::Replaced) {
    replace = true;
    entries.clear();
    std::size_t at = 0;
    for (const std::size_t size : change.entrySizes) {
      entries.push_back(change.text.substr(at, size));
      at += size;
    }
    return;
  }
  entries.push_back(change.text);
  // More than the box keeps is waiting: what it shows now would all drop off anyway.
  if (entries.size() > kKeptLogEntries) {
    entries.pop_front();
    replace = true;
  }
}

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
    : QObject(parent), log_(log), box_(box), inbox_(std::make_shared<Inbox>(this)) {
  // A log that runs for weeks must not grow an undo history of everything it dropped.
  if (box_) box_->setUndoRedoEnabled(false);
  subscription_ = log_.SubscribeWithContent([inbox = inbox_](const ActivityLog::Change& change) {
    inbox->Put([&change](LogChanges& changes) { changes.Add(change); });
  });
  Flush();
}

// Only the wake-up is posted to the view; the event is not read (see WakeOnItsThread).
void ActivityLogView::customEvent(QEvent*) { Flush(); }

ActivityLogView::~ActivityLogView() {
  inbox_->Close();
  log_.Unsubscribe(subscription_);
}

void ActivityLogView::Flush() {
  auto [replace, entries] = inbox_->Take();
  if (!box_ || (!replace && entries.empty())) return;
  QString text;
  if (replace) shownLengths_.clear();
  for (const std::string& entry : entries) {
    const QString shown = ForDisplay(entry);
    shownLengths_.push_back(static_cast<int>(shown.size()));
    text += shown;
  }
  if (replace) {
    box_->setPlainText(text);
  } else {
    QTextCursor cursor(box_->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
  }
  // The oldest entries beyond what the log keeps drop off the top.
  int dropped = 0;
  while (shownLengths_.size() > kKeptLogEntries) {
    dropped += shownLengths_.front();
    shownLengths_.pop_front();
  }
  if (dropped > 0) {
    QTextCursor cursor(box_->document());
    cursor.setPosition(dropped, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  }
  box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->maximum());
}

}  // namespace floravin
