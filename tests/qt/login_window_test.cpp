/*
 * Checks the login window on its own, with no controller behind it. The fixture fills a shared
 * state from the layout and builds the window over it. A test then types or clicks in the widgets
 * and looks at the state or at bound handlers, or changes the state and looks at the widgets.
 * State changes reach the widgets through the event loop, so Settle stands between such a change
 * and its check.
 */
#include "qt/login_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui_test_helpers.h"
#include "window/login_window_layout.h"
#include "qt/control_widgets.h"

namespace floravin {
namespace {

using testing::Settle;

class LoginWindowTest : public ::testing::Test {
 protected:
  LoginWindowTest() {
    FillInitialState(LoginWindowLayout(), state);
    window = std::make_unique<LoginWindow>(state);
  }
  template <typename T>
  T* Find(std::string_view name) {
    // The view carries its own length, so both data and size go into the conversion. EXPECT is
    // used because ASSERT does not compile in a function that returns a value.
    T* widget = window->findChild<T*>(QString::fromUtf8(name.data(), name.size()));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  WindowState state;
  // Declared after the state it draws, so it is destroyed first.
  std::unique_ptr<LoginWindow> window;
};

TEST_F(LoginWindowTest, WindowAndUnits) {
  window->show();
  Settle();
  EXPECT_EQ(window->windowTitle(), "QQ玫瑰小镇外挂辅助 - Floravin V 1.0");
  EXPECT_EQ(window->size(), QSize(374, 227));
  EXPECT_EQ(window->pos(), QPoint(50, 50));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  EXPECT_EQ(Find<PictureBox>(kLoginBanner)->geometry(), QRect(0, 0, 374, 100));
  EXPECT_EQ(Find<PictureBox>(kLoginCodePicture)->geometry(), QRect(225, 123, 130, 45));
  EXPECT_EQ(Find<QLineEdit>(kLoginNumber)->geometry(), QRect(80, 123, 128, 20));
  EXPECT_EQ(Find<QLineEdit>(kLoginPassword)->geometry(), QRect(80, 148, 128, 20));
  EXPECT_EQ(Find<QLineEdit>(kLoginCode)->geometry(), QRect(80, 175, 128, 20));
  auto* button = Find<QPushButton>(kLoginButton);
  EXPECT_EQ(button->geometry(), QRect(225, 172, 130, 24));
  EXPECT_EQ(button->text(), "用 户 登 陆");
  EXPECT_EQ(Find<QCheckBox>(kRememberNumber)->text(), "保存您的号码");
  EXPECT_EQ(Find<QCheckBox>(kRememberPassword)->text(), "保存您的密码(公共场合慎用)");
  EXPECT_EQ(Find<QLabel>("标签1")->text(), "您的QQ号码");
  EXPECT_EQ(Find<QLabel>("标签2")->text(), "您的QQ密码");
  EXPECT_EQ(Find<QLabel>("标签3")->text(), "请输入验证");
  EXPECT_EQ(window->findChild<QWidget*>("密码组件"), nullptr) << "no widget for invisible units";
  EXPECT_EQ(window->findChild<QWidget*>("时钟1"), nullptr);
}

TEST_F(LoginWindowTest, NumberTakesTenDigitsPasswordIsMaskedCodeTakesFourCentred) {
  auto* number = Find<QLineEdit>(kLoginNumber);
  // Eleven digits remain once the letter is dropped; the limit of ten then cuts the final 1.
  QTest::keyClicks(number, "12a345678901");
  EXPECT_EQ(number->text(), "1234567890");
  EXPECT_EQ(state.Text(kLoginNumber), "1234567890");

  auto* password = Find<QLineEdit>(kLoginPassword);
  QTest::keyClicks(password, "pa55 word");
  EXPECT_EQ(password->text(), "pa55 word");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(password->displayText(), "*********");

  auto* code = Find<QLineEdit>(kLoginCode);
  QTest::keyClicks(code, "aB3dE");
  EXPECT_EQ(code->text(), "aB3d");
  EXPECT_TRUE(code->alignment() & Qt::AlignHCenter);
}

TEST_F(LoginWindowTest, EachCodeKeystrokeIsReportedSoTheFourthCanStartTheLogin) {
  std::vector<std::string> seen;
  // The handler reads the state, so the list also proves that the new text is stored there before
  // the handler runs.
  window->Binder().On(kLoginCode, ControlEvent::TextChanged, [&](const ControlInput& input) {
    seen.push_back(state.Text(input.control));
  });
  int fetches = 0;
  window->Binder().On(kLoginCodePicture, ControlEvent::DoubleClicked,
                      [&](const ControlInput&) { ++fetches; });
  QTest::keyClicks(Find<QLineEdit>(kLoginCode), "ab12");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "ab1", "ab12"}));
  QTest::mouseDClick(Find<PictureBox>(kLoginCodePicture), Qt::LeftButton);
  EXPECT_EQ(fetches, 1);
}

TEST_F(LoginWindowTest, CoreDrivesCaptionEnabledStateFocusAndTopmostMode) {
  window->show();
  Settle();
  state.SetText(kLoginButton, "正 在 登 陆");
  state.SetEnabled(WindowState::kWindow, false);
  state.SetChecked(WindowState::kAlwaysOnTop, false);
  state.SetText(kLoginCode, "");
  state.RequestFocus(kLoginCode);
  Settle();
  EXPECT_EQ(Find<QPushButton>(kLoginButton)->text(), "正 在 登 陆");
  EXPECT_FALSE(window->isEnabled());
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // QWidget::setWindowFlags hides the window it is called on, so a mode change made that way has
  // to be followed by showing it again.
  EXPECT_TRUE(window->isVisible()) << "changing the mode keeps the window shown";
  // Enabled and focused in one go: the focus goes where it was asked to.
  state.SetEnabled(WindowState::kWindow, true);
  state.RequestFocus(kLoginCode);
  Settle();
  // focusWidget names the child that holds the focus within this window, even when the window is
  // not the active one.
  EXPECT_EQ(window->focusWidget(), Find<QLineEdit>(kLoginCode));
}

// A refused login asks for the focus on the code box from its task just before it enables
// the window again; the window may draw the request before it hears of the enabling.
TEST_F(LoginWindowTest, AFocusRequestMadeWhileDisabledIsHonouredOnceTheWindowIsEnabled) {
  window->show();
  Settle();
  // Puts the focus elsewhere first, so the final check cannot pass on a focus the code box already
  // had.
  Find<QLineEdit>(kLoginNumber)->setFocus();
  state.SetEnabled(WindowState::kWindow, false);
  Settle();
  state.RequestFocus(kLoginCode);
  // Lets the window handle the request while it is still disabled. Qt gives no focus to a disabled
  // widget, so the request has to be kept until the enabling below.
  Settle();
  state.SetEnabled(WindowState::kWindow, true);
  Settle();
  EXPECT_EQ(window->focusWidget(), Find<QLineEdit>(kLoginCode));
}

}  // namespace
}  // namespace floravin
