#include "qt/activity_log_view.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <memory>
#include <string>

namespace floravin {
namespace {

// What the box shows for the log's text: its lines broken at LF.
QString Shown(const std::string& logText) {
  QString text = QString::fromStdString(logText);
  text.replace("\r\n", "\n");
  return text;
}

void LogEntries(ActivityLog& log, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    // Every thousandth message spans two rows: the box keeps entries, not rows.
    log.LogActivity(i % 1000 == 0 ? "第" + std::to_string(i) + "行\r\n续" : std::to_string(i));
  }
}

// However the entries reach it, the box ends up with the newest kKeptLogEntries of them,
// exactly what the log keeps, and no undo history of what dropped off.
TEST(ActivityLogView, KeepsTheNewestEntriesLikeTheLog) {
  struct Case {
    const char* what;
    std::size_t beforeTheView;  // logged before the view is made
    std::size_t shownFirst;     // then logged and shown
    std::size_t thenMore;       // then logged and shown
  };
  const Case cases[] = {
      {"the box is full and three more come, one pass each", 0, kKeptLogEntries, 3},
      {"more than the box keeps come in one pass", 0, 0, kKeptLogEntries + 3},
      {"the view is made for a log that is full already", kKeptLogEntries + 3, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
    ActivityLog log(clock);
    QPlainTextEdit box;
    box.setReadOnly(true);
    LogEntries(log, 0, c.beforeTheView);
    ActivityLogView view(log, &box);
    std::size_t logged = c.beforeTheView;
    LogEntries(log, logged, logged + c.shownFirst);
    logged += c.shownFirst;
    view.Flush();
    LogEntries(log, logged, logged + c.thenMore);
    logged += c.thenMore;
    view.Flush();

    const std::size_t first = logged - kKeptLogEntries;
    const QString text = box.toPlainText();
    EXPECT_TRUE(text.startsWith(QString::fromStdString("[2009-9-5 8:3:7]-" + std::to_string(first) +
                                                       "\n")))
        << text.left(40).toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromStdString(
        "[2009-9-5 8:3:7]-" + std::to_string(logged - 1) + "\n")));
    EXPECT_EQ(text, Shown(log.Text()));
    EXPECT_EQ(box.document()->availableUndoSteps(), 0);
  }
}

TEST(ActivityLogView, ClearingTheLogLeavesOnlyTheNotice) {
  ManualClock clock(LocalTime{2009, 9, 5, 8, 3, 7});
  ActivityLog log(clock);
  QPlainTextEdit box;
  ActivityLogView view(log, &box);
  LogEntries(log, 1, kKeptLogEntries + 1);
  view.Flush();
  log.Replace("提示: 日志清理完毕\r\n");
  log.LogActivity("正在初始化: 好友列表");
  view.Flush();
  EXPECT_EQ(box.toPlainText(), "提示: 日志清理完毕\n[2009-9-5 8:3:7]-正在初始化: 好友列表\n");
}

}  // namespace
}  // namespace floravin
