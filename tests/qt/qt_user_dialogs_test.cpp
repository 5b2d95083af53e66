/*
 * Drives QtUserDialogs through real modal boxes, with each test playing the user. A test arms
 * AnswerNextBox first and then makes the dialog call, because on the GUI thread that call blocks
 * until the box closes. The armed timer fires inside the box's own event loop, copies what the box
 * shows into locals of the test and closes it, and the checks follow. Where the call comes from
 * another thread, the test waits in WaitFor so that the GUI thread can open and answer the box
 * meanwhile.
 */
#include "qt/qt_user_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "base/task_lanes.h"
#include "gui_test_helpers.h"

namespace floravin {
namespace {

using testing::WaitFor;

// Waits for the next modal box on the GUI thread and lets act answer it.
void AnswerNextBox(std::function<void(QWidget*)> act) {
  // On the heap because this function returns before the box exists; the timer then looks for one
  // every 5 ms.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      // Stopped before act runs, so a tick during act cannot answer the same box twice. Deletion
      // is deferred because the timer is still emitting the signal that runs this lambda.
      timer->stop();
      timer->deleteLater();
      act(box);
    }
  });
  timer->start();
}

void ClickButton(QWidget* box, const QString& text) {
  for (auto* button : box->findChildren<QPushButton*>())
    if (button->text() == text) return button->click();
  ADD_FAILURE() << "no button " << text.toStdString();
}

TEST(QtUserDialogs, QuestionFromAnInteractiveTaskRunsOnTheGuiThreadWhileTheTaskWaits) {
  QtUserDialogs dialogs;
  QString seenText, seenTitle;
  bool onGuiThread = false;
  AnswerNextBox([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    // A failed ASSERT returns from the lambda only; the test body carries on.
    ASSERT_NE(box, nullptr);
    seenText = box->text();
    seenTitle = box->windowTitle();
    onGuiThread = QThread::currentThread() == qApp->thread();
    ClickButton(box, "否");
  });
  // -1 means not answered yet, as "否" gives 0. Atomic because the task writes it while the GUI
  // thread polls it.
  std::atomic<int> answer = -1;
  TaskLanes lanes;
  lanes.Post(Lane::Interactive,
             [&] { answer = dialogs.AskYesNo("提示: 您确定要退出本软件吗? &_& ", "退出提示"); });
  ASSERT_TRUE(WaitFor([&] { return answer != -1; }));
  lanes.WaitIdle();
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(seenText, "提示: 您确定要退出本软件吗? &_& ");
  EXPECT_EQ(seenTitle, "退出提示");
  EXPECT_TRUE(onGuiThread);
}

TEST(QtUserDialogs, OnTheGuiThreadBoxesRunDirectly) {
  QtUserDialogs dialogs;
  // No WaitFor is needed here: AskYesNo runs the event loop in which the timer fires.
  AnswerNextBox([](QWidget* box) { ClickButton(box, "是"); });
  EXPECT_TRUE(dialogs.AskYesNo("继续?", "提示"));

  QString shown;
  AnswerNextBox([&](QWidget* box) {
    shown = qobject_cast<QMessageBox*>(box)->text();
    ClickButton(box, "确定");
  });
  dialogs.Message("提示: 软件即将隐藏到屏幕右下角,您可以随时点击托盘图标呼出软件!");
  EXPECT_EQ(shown, "提示: 软件即将隐藏到屏幕右下角,您可以随时点击托盘图标呼出软件!");
}

// Boxes the callers leave without a title or icon get the program's name and the icon their
// text asks for; a given title and icon are kept.
TEST(QtUserDialogs, EveryBoxHasTheProgramsNameOrItsOwnTitleAndTheIconThatMatches) {
  struct Case {
    const char* text;
    const char* title;
    BoxIcon icon;
    const char* shownTitle;
    QMessageBox::Icon shownIcon;
  };
  const Case cases[] = {
      {"警告: 登陆失败,请您从新登陆!", "", BoxIcon::None, "Floravin", QMessageBox::Warning},
      {"提示: 软件即将隐藏到屏幕右下角,您可以随时点击托盘图标呼出软件!", "", BoxIcon::None,
       "Floravin", QMessageBox::Information},
      {"请输入QQ密码", "提示", BoxIcon::None, "提示", QMessageBox::Information},
      {"出错了", "Floravin", BoxIcon::Warning, "Floravin", QMessageBox::Warning},
  };
  QtUserDialogs dialogs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QString title;
    // No case expects NoIcon, so a lambda that never ran would fail the check below.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    AnswerNextBox([&](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      title = box->windowTitle();
      icon = box->icon();
      ClickButton(box, "确定");
    });
    dialogs.Message(c.text, c.title, c.icon);
    EXPECT_EQ(title, QString::fromUtf8(c.shownTitle));
    EXPECT_EQ(icon, c.shownIcon);
  }
}

// A notice meant for a window that has just been hidden opens over the window the user sees,
// and a one-line notice keeps its last characters on its line.
TEST(QtUserDialogs, ANoticeForAHiddenWindowOpensOverTheVisibleOneOnOneLine) {
  QWidget hidden;
  hidden.setGeometry(0, 0, 300, 200);
  QWidget shown;
  shown.setGeometry(400, 300, 700, 500);
  shown.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
  QtUserDialogs dialogs(&hidden);
  QWidget* parent = nullptr;
  // Starts true so that a box without the label fails the test instead of passing unmeasured.
  bool wraps = true;
  AnswerNextBox([&](QWidget* box) {
    parent = box->parentWidget();
    // QMessageBox gives its text label this object name. A label narrower than its text set on one
    // line has to wrap.
    if (auto* label = box->findChild<QLabel*>("qt_msgbox_label"))
      wraps = label->width() < label->fontMetrics().horizontalAdvance(label->text());
    ClickButton(box, "确定");
  });
  dialogs.Message(
      "提示: 本机没有可用的密码保管服务(密钥环), 您的密码只在本次运行中使用, 不会被保存。", "提示");
  EXPECT_EQ(parent, &shown);
  EXPECT_FALSE(wraps);
}

TEST(QtUserDialogs, NumberBoxTakesDigitsOnlyAndCancelGivesNothing) {
  QtUserDialogs dialogs;
  AnswerNextBox([](QWidget* box) {
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "5");
    edit->clear();
    // The letters are dropped, leaving 1234567890123, which is too large for a 32-bit integer; the
    // answer is compared as a string.
    QTest::keyClicks(edit, "1x2y34567890123");
    qobject_cast<QInputDialog*>(box)->accept();
  });
  EXPECT_EQ(dialogs.AskNumber("请输入出售数量", "出售", "5"),
            std::optional<std::string>("1234567890123"));

  // The box still holds the default "5" when it is rejected, yet the result is empty.
  AnswerNextBox([](QWidget* box) { qobject_cast<QInputDialog*>(box)->reject(); });
  EXPECT_EQ(dialogs.AskNumber("请输入出售数量", "出售", "5"), std::nullopt);
}

TEST(QtUserDialogs, ReportShowsItsTextReadOnlyForCopying) {
  QtUserDialogs dialogs;
  QString text;
  bool readOnly = false;
  AnswerNextBox([&](QWidget* box) {
    auto* field = box->findChild<QPlainTextEdit*>("报告内容");
    ASSERT_NE(field, nullptr);
    text = field->toPlainText();
    readOnly = field->isReadOnly();
    ClickButton(box, "确定");
  });
  std::thread worker([&] { dialogs.ShowReport("错误报告", "第一行\n第二行"); });
  // Joining before the box is answered would block the GUI thread, which has to open it.
  ASSERT_TRUE(WaitFor([&] { return !text.isEmpty(); }));
  worker.join();
  EXPECT_EQ(text, "第一行\n第二行");
  EXPECT_TRUE(readOnly);
}

}  // namespace
}  // namespace floravin
