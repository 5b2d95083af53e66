// The login window wired to its controller, driven like a user would, against the local
// game server.
#include "qt/login_window_wiring.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>

#include "support/scripted_dialogs.h"
#include "gui_test_helpers.h"
#include "login/login_controller.h"
#include "qt/login_window.h"
#include "window/login_window_layout.h"
#include "net/cookie_jar.h"
#include "settings/window_settings.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "window/control_layout.h"
#include "qt/control_widgets.h"

namespace floravin {
namespace {

using testing::Settle;
using testing::WaitFor;

// The fixed code makes the picture's answer known to the tests. It is in capitals while the login
// test types abcd, so the comparison does not depend on case.
test::LocalServer::Options FixedCode() {
  test::LocalServer::Options options;
  options.fixedCode = "ABCD";
  return options;
}

// Puts the real controller, window and settings file together with scripted dialogs, a password
// store in memory and a local server, so a test can act on the widgets and check what was sent,
// stored or shown. Values that start-up should find must be stored before Open.
class LoginWindowWiringTest : public ::testing::Test {
 protected:
  LoginWindowWiringTest() : server_(FixedCode()), settings_(folder_.Path()) {
    // Cookies are cleared here and again at the end, so a session does not pass from one test to
    // the next.
    ClearCookies();
    EXPECT_TRUE(server_.world().CreateAccount(10001, "rose123", "小花"));
    FillInitialState(LoginWindowLayout(), state_);
  }
  ~LoginWindowWiringTest() override {
    // Running tasks may still write to the state, so they finish first. The window is wired to the
    // controller and goes before it. The null check covers a test that ends before Open, as when
    // an ASSERT on the stored values fails.
    if (controller_) controller_->WaitIdle();
    window_.reset();
    controller_.reset();
    ClearCookies();
  }

  // Builds, wires and shows the window, and runs its start-up sequence to the end.
  void Open() {
    LoginController::Hooks hooks;
    hooks.signedIn = [this] { ++signedIn_; };
    controller_ = std::make_unique<LoginController>(state_, dialogs_, lanes_, settings_, passwords_,
                                                    ServiceAddresses::AllAt(server_.BaseUrl()),
                                                    std::move(hooks));
    window_ = std::make_unique<LoginWindow>(state_);
    // Wired before Start, so the handlers are in place when the start-up sequence runs.
    WireLoginWindow(*window_, *controller_);
    window_->show();
    controller_->Start();
    ASSERT_TRUE(WaitFor([&] { return Picture()->HasImage(); }));
    // Idle first, then Settle: the tasks have then made their last state changes, and Settle
    // brings them to the widgets. The other way round, late changes could stay undrawn.
    controller_->WaitIdle();
    Settle();
  }
  // Waits until the login tasks are done and the window has caught up.
  void Finish() {
    ASSERT_TRUE(WaitFor([&] { return !controller_->LoggingIn(); }));
    controller_->WaitIdle();
    Settle();
  }

  template <typename T>
  T* Find(std::string_view name) {
    T* widget = window_->findChild<T*>(QString::fromUtf8(name.data(), name.size()));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* Edit(std::string_view name) { return Find<QLineEdit>(name); }
  PictureBox* Picture() { return Find<PictureBox>(kLoginCodePicture); }
  // An empty optional means the key is absent, which differs from a key stored with an empty
  // value.
  std::optional<std::string> Stored(std::string_view key) {
    return settings_.Find(kSettingsSection, key);
  }

  // The order of the members matters: the settings file needs the folder's path, and the
  // controller and window come last because they use the members above them.
  test::LocalServer server_;
  floravin::testing::TempFolder folder_;
  SettingsFile settings_;
  MemoryPasswordStore passwords_;
  WindowState state_;
  ScriptedDialogs dialogs_;
  TaskLanes lanes_;
  // Atomic because the hook may run on another thread than the one that waits for it.
  std::atomic<int> signedIn_ = 0;
  std::unique_ptr<LoginController> controller_;
  std::unique_ptr<LoginWindow> window_;
};

TEST_F(LoginWindowWiringTest, TypingTheFourthCharacterLogsIn) {
  Open();
  QTest::keyClicks(Edit(kLoginNumber), "10001");
  QTest::keyClicks(Edit(kLoginPassword), "rose123");
  QTest::keyClicks(Edit(kLoginCode), "abc");
  EXPECT_EQ(server_.requests().CountTo("/login"), 0u);
  QTest::keyClicks(Edit(kLoginCode), "d");
  ASSERT_TRUE(WaitFor([&] { return signedIn_ == 1; }));
  Finish();
  EXPECT_EQ(server_.requests().CountTo("/login"), 1u);
  EXPECT_TRUE(dialogs_.Shown().empty());
  EXPECT_EQ(Find<QPushButton>(kLoginButton)->text(), "用 户 登 陆");
  EXPECT_TRUE(window_->isEnabled());
}

TEST_F(LoginWindowWiringTest, EmptyCodeShowsTheNoticeAndSendsNothing) {
  Open();
  QTest::keyClicks(Edit(kLoginNumber), "10001");
  QTest::keyClicks(Edit(kLoginPassword), "rose123");
  QTest::mouseClick(Find<QPushButton>(kLoginButton), Qt::LeftButton);
  Finish();
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"提示: 请您填写验证码!"});
  EXPECT_EQ(server_.requests().CountTo("/login"), 0u);
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_EQ(Find<QPushButton>(kLoginButton)->text(), "用 户 登 陆");
}

TEST_F(LoginWindowWiringTest, WrongCodeEmptiesTheBoxWithANewPictureAndFocusThere) {
  Open();
  QTest::keyClicks(Edit(kLoginNumber), "10001");
  QTest::keyClicks(Edit(kLoginPassword), "rose123");
  // QTest sends keys straight to the named box without moving the focus, so the focus stays on the
  // number until the refusal moves it.
  Edit(kLoginNumber)->setFocus();
  QTest::keyClicks(Edit(kLoginCode), "wxyz");
  Finish();
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"警告: 您登陆的号码-验证错误"});
  EXPECT_EQ(Edit(kLoginCode)->text(), "");
  // One picture from start-up and one after the refusal.
  EXPECT_EQ(server_.requests().CountTo("/getimage"), 2u);
  EXPECT_TRUE(Picture()->HasImage());
  EXPECT_TRUE(window_->isEnabled());
  EXPECT_EQ(window_->focusWidget(), Edit(kLoginCode));
  EXPECT_TRUE(window_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(signedIn_, 0);
}

TEST_F(LoginWindowWiringTest, RememberedValuesComeBackWithBothBoxesTicked) {
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
  ASSERT_TRUE(passwords_.Save("10001", "rose123"));
  Open();
  EXPECT_EQ(Edit(kLoginNumber)->text(), "10001");
  EXPECT_EQ(Edit(kLoginPassword)->text(), "rose123");
  EXPECT_TRUE(Find<QCheckBox>(kRememberNumber)->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(kRememberPassword)->isChecked());
}

TEST_F(LoginWindowWiringTest, ClickingACheckBoxEmptiesOnlyItsOwnKey) {
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
  ASSERT_TRUE(passwords_.Save("10001", "rose123"));
  Open();
  // Start-up ticked both boxes because both values were stored, so this click unticks.
  QTest::mouseClick(Find<QCheckBox>(kRememberPassword), Qt::LeftButton);
  controller_->WaitIdle();
  EXPECT_FALSE(Find<QCheckBox>(kRememberPassword)->isChecked());
  EXPECT_FALSE(passwords_.Contents());
  EXPECT_EQ(Stored(kLoginNumberKey), "10001");

  // Saved again while its box is unticked, so the second half can show that the number's box
  // leaves the password alone.
  ASSERT_TRUE(passwords_.Save("10001", "rose123"));
  QTest::mouseClick(Find<QCheckBox>(kRememberNumber), Qt::LeftButton);
  controller_->WaitIdle();
  EXPECT_EQ(Stored(kLoginNumberKey), "");
  EXPECT_EQ(passwords_.Contents(), (KeptPassword{"10001", "rose123"}));
}

TEST_F(LoginWindowWiringTest, DoubleClickOnThePictureFetchesANewOne) {
  Open();
  QTest::mouseDClick(Picture(), Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return server_.requests().CountTo("/getimage") == 2; }));
  controller_->WaitIdle();
}

}  // namespace
}  // namespace floravin
