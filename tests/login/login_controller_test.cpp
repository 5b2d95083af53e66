// The login window's behaviour against the local game server, without a display.
#include "login/login_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/scripted_dialogs.h"
#include "window/login_window_layout.h"
#include "net/cookie_jar.h"
#include "settings/window_settings.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "window/control_layout.h"

namespace floravin {
namespace {

constexpr const char* kPassword = "rose123";
// Expected when the store is unavailable and the settings file holds no plain password: the
// password serves this run only.
constexpr const char* kNoStoreNotice =
    "提示: 本机没有可用的密码保管服务(密钥环), 您的密码只在本次运行中使用, 不会被保存。";
// The counterpart for a settings file that already holds a plain password, which is left there.
constexpr const char* kStillInTheClearNotice =
    "提示: 本机没有可用的密码保管服务(密钥环), 您的密码仍以明文保存在配置文件中。";

// With the code fixed, a test can type the right answer, ABCD, without reading the bitmap. WXYZ
// serves as the wrong one.
test::LocalServer::Options FixedCode() {
  test::LocalServer::Options options;
  options.fixedCode = "ABCD";
  return options;
}

// Runs a real LoginController against a local server, with a password store in memory, settings in
// a temporary folder and dialogs that are recorded. Tests play the user by changing window_ and
// then sending the event a window would send, and they read the outcome from window_, dialogs_,
// the stored values and the server's request counts.
class LoginControllerTest : public ::testing::Test {
 protected:
  // The cookies do not belong to the fixture, so they are cleared before and after each test; a
  // sign-in left by one test would otherwise carry over into the next. storeAvailable is false
  // only for NoStoreTest.
  explicit LoginControllerTest(bool storeAvailable = true)
      : server_(FixedCode()), settings_(folder_.Path()), passwords_(storeAvailable) {
    ClearCookies();
    EXPECT_TRUE(server_.world().CreateAccount(10001, kPassword, "小花"));
    FillInitialState(LoginWindowLayout(), window_);
    hooks_.signedIn = [this] { ++signedIn_; };
  }
  ~LoginControllerTest() override {
    // Ends the controller before the cookies are cleared. Left to member destruction, it would
    // still exist while ClearCookies runs, since members go only after this body.
    controller_.reset();
    ClearCookies();
  }

  // The controller is built on the first call, not in the constructor, so a test can still fill
  // hooks_ beforehand. Helpers such as Type, Click and PressButton count as a first call too.
  LoginController& Controller() {
    if (!controller_) {
      controller_ =
          std::make_unique<LoginController>(window_, dialogs_, lanes_, settings_, passwords_,
                                            ServiceAddresses::AllAt(server_.BaseUrl()), hooks_);
    }
    return *controller_;
  }

  // The user types text into an edit box, one character at a time, as the window reports it.
  void Type(std::string_view control, const std::string& text) {
    for (char c : text) {
      // The text must be in the window before the event goes out, because the event names only the
      // control and the controller has to read the text itself. This does not wait: a character
      // that starts a login leaves it running, so callers follow with WaitIdle.
      window_.SetText(control, window_.Text(control) + c);
      Controller().HandleInput({std::string(control), ControlEvent::TextChanged});
    }
  }
  void Click(std::string_view checkBox) {
    // A real check box has already changed by the time its click is reported, so the box is
    // flipped before the event is sent.
    window_.SetChecked(checkBox, !window_.Checked(checkBox));
    Controller().HandleInput({std::string(checkBox), ControlEvent::Clicked});
    Controller().WaitIdle();
  }
  void PressButton() {
    Controller().HandleInput({std::string(kLoginButton), ControlEvent::Clicked});
    Controller().WaitIdle();
  }
  // Sets both texts without a TextChanged event, so filling the boxes cannot start anything by
  // itself.
  void FillBoxes(const std::string& number, const std::string& password) {
    window_.SetText(kLoginNumber, number);
    window_.SetText(kLoginPassword, password);
  }
  // Tells two states apart that the tests rely on: no value when the key was never written, and an
  // empty string when it was written and then blanked.
  std::optional<std::string> Stored(std::string_view key) {
    return settings_.Find(kSettingsSection, key);
  }
  // Counts what reached the server, so these also show that nothing was sent when the count stays
  // at 0.
  std::size_t Pictures() { return server_.requests().CountTo("/getimage"); }
  std::size_t Logins() { return server_.requests().CountTo("/login"); }

  test::LocalServer server_;
  // Must stay declared before settings_, which is constructed from its path; members are
  // initialized in the order of declaration.
  testing::TempFolder folder_;
  SettingsFile settings_;
  MemoryPasswordStore passwords_;
  WindowState window_;
  ScriptedDialogs dialogs_;
  TaskLanes lanes_;
  LoginController::Hooks hooks_;
  int signedIn_ = 0;
  // Null until Controller() is first called.
  std::unique_ptr<LoginController> controller_;
};

// The same fixture with a password store that reports itself unavailable, as on a machine without
// a keyring.
class NoStoreTest : public LoginControllerTest {
 protected:
  NoStoreTest() : LoginControllerTest(false) {}
};

TEST_F(LoginControllerTest, StartupRestoresBothValuesTicksBothBoxesAndFetchesAPicture) {
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
  ASSERT_TRUE(passwords_.Save("10001", kPassword));
  Controller().Start();
  // Start needs this wait before its results can be checked. RunStartup, used by other tests, has
  // done its work when it returns.
  Controller().WaitIdle();
  EXPECT_EQ(window_.Text(kLoginNumber), "10001");
  EXPECT_EQ(window_.Text(kLoginPassword), kPassword);
  EXPECT_TRUE(window_.Checked(kRememberNumber));
  EXPECT_TRUE(window_.Checked(kRememberPassword));
  // A BMP file begins with the bytes BM, so this tells a picture from an error page.
  EXPECT_EQ(window_.Picture(kLoginCodePicture).substr(0, 2), "BM");
  // The focus is kept as a pseudo-control whose text is the name of the control that has it.
  EXPECT_EQ(window_.Text(WindowState::kFocus), kLoginCode);
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  EXPECT_EQ(Pictures(), 1u);
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(LoginControllerTest, StartupWithNothingRememberedLeavesBoxesEmptyAndClear) {
  Controller().RunStartup();
  EXPECT_EQ(window_.Text(kLoginNumber), "");
  EXPECT_EQ(window_.Text(kLoginPassword), "");
  EXPECT_FALSE(window_.Checked(kRememberNumber));
  EXPECT_FALSE(window_.Checked(kRememberPassword));
  EXPECT_FALSE(std::filesystem::exists(settings_.Path())) << "restoring writes nothing";
}

TEST_F(LoginControllerTest, KeptPasswordIsOfferedOnlyForItsOwnAccount) {
  // Kept without a remembered number: offered, as the user asked to keep only the password.
  ASSERT_TRUE(passwords_.Save("10001", kPassword));
  Controller().RestoreRemembered();
  EXPECT_EQ(window_.Text(kLoginNumber), "");
  EXPECT_EQ(window_.Text(kLoginPassword), kPassword);
  EXPECT_FALSE(window_.Checked(kRememberNumber));
  EXPECT_TRUE(window_.Checked(kRememberPassword));

  // Another account is remembered: the password of 10001 is not put next to it.
  window_.SetText(kLoginPassword, "");
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "20002"));
  Controller().RestoreRemembered();
  EXPECT_EQ(window_.Text(kLoginNumber), "20002");
  EXPECT_EQ(window_.Text(kLoginPassword), "");
  // The first restore ticked this box for 10001. The second runs on the same controller and
  // window, so it has to take the tick away again, not merely leave the box alone.
  EXPECT_FALSE(window_.Checked(kRememberPassword));
}

// A new login after a lapse: the same account in a number box that takes no typing, the
// kept password when it is that account's (else the box keeps what it held), an empty code
// box and a fresh picture.
TEST_F(LoginControllerTest, ANewLoginAfterALapseKeepsTheAccountAndFetchesAFreshPicture) {
  const struct {
    const char* keptFor;
    const char* passwordShown;
  } cases[] = {{"10002", "typed at start"}, {"10001", kPassword}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keptFor);
    ASSERT_TRUE(passwords_.Save(c.keptFor, kPassword));
    FillBoxes("10001", "typed at start");
    window_.SetText(kLoginCode, "WXYZ");
    // Both rounds share one server, so the new picture is counted from here and not from zero.
    const std::size_t pictures = Pictures();

    Controller().StartSignInAgain("10001");
    Controller().WaitIdle();

    EXPECT_EQ(window_.Text(kLoginNumber), "10001");
    EXPECT_FALSE(window_.Enabled(kLoginNumber));
    EXPECT_EQ(window_.Text(kLoginPassword), c.passwordShown);
    EXPECT_EQ(window_.Text(kLoginCode), "");
    EXPECT_EQ(Pictures(), pictures + 1);
    EXPECT_FALSE(window_.Picture(kLoginCodePicture).empty());
    EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  }
  // The code typed in signs the account in as at start-up.
  Type(kLoginCode, "ABCD");
  Controller().WaitIdle();
  EXPECT_EQ(signedIn_, 1);
  // One login for both rounds: StartSignInAgain only prepares the window, and the request goes out
  // once the code is typed.
  EXPECT_EQ(Logins(), 1u);
}

TEST_F(LoginControllerTest, PlainPasswordOfAnOlderVersionMovesIntoTheStore) {
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
  ASSERT_TRUE(WriteSetting(settings_, kLoginPasswordKey, kPassword));
  Controller().RestoreRemembered();
  // The plain password has no account of its own in the file; it is saved under the remembered
  // number, here 10001.
  EXPECT_EQ(passwords_.Contents(), (KeptPassword{"10001", kPassword}));
  EXPECT_EQ(Stored(kLoginPasswordKey), "") << "blanked in the file";
  // Reads the raw bytes of the file, since a lookup by key would not notice a copy of the password
  // left elsewhere in it.
  EXPECT_EQ(testing::ReadFileBytes(settings_.Path()).find(kPassword), std::string::npos);
  EXPECT_EQ(window_.Text(kLoginPassword), kPassword);
  EXPECT_TRUE(window_.Checked(kRememberPassword));
  EXPECT_TRUE(dialogs_.Shown().empty());
}

// Without a store the plain password stays where it is: blanked, it would be lost.
TEST_F(NoStoreTest, PlainPasswordServesTheRunAndStaysInTheFileAndTheUserIsToldOnce) {
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
  ASSERT_TRUE(WriteSetting(settings_, kLoginPasswordKey, kPassword));
  Controller().RunStartup();
  EXPECT_EQ(window_.Text(kLoginPassword), kPassword);
  EXPECT_TRUE(window_.Checked(kRememberPassword));
  EXPECT_EQ(Stored(kLoginPasswordKey), kPassword) << "kept until a store holds it";
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{kStillInTheClearNotice});

  // Logging in with the box ticked, and ticking it again, say nothing more.
  Type(kLoginCode, "ABCD");
  Controller().WaitIdle();
  EXPECT_EQ(signedIn_, 1);
  EXPECT_EQ(Stored(kLoginPasswordKey), kPassword);
  // The box was ticked by the start-up, so this click unticks it and blanks the key. The next
  // click ticks it again, which neither brings the password back nor repeats the notice.
  Click(kRememberPassword);
  EXPECT_EQ(Stored(kLoginPasswordKey), "") << "unticking the box forgets it, in the file too";
  Click(kRememberPassword);
  EXPECT_EQ(dialogs_.Texts().size(), 1u);
  EXPECT_FALSE(passwords_.Contents());
  EXPECT_EQ(Stored(kLoginNumberKey), "10001");
}

TEST_F(NoStoreTest, TickingThePasswordBoxSaysOnceThatItCannotBeKept) {
  Click(kRememberPassword);
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{kNoStoreNotice});
  // With the first click these make three: ticked, unticked, ticked. The login below therefore
  // runs with the box ticked, the case in which the password would be kept if there were a store.
  Click(kRememberPassword);
  Click(kRememberPassword);
  // No start-up ran here, so the picture is fetched by hand; the server needs a current code to
  // compare the typed one with.
  Controller().FetchVerifyPicture();
  FillBoxes("10001", kPassword);
  Type(kLoginCode, "ABCD");
  Controller().WaitIdle();
  EXPECT_EQ(signedIn_, 1);
  EXPECT_EQ(dialogs_.Texts().size(), 1u);
  EXPECT_FALSE(Stored(kLoginPasswordKey).has_value()) << "the plain key is never written";
}

TEST_F(LoginControllerTest, SuccessfulLoginRemembersWhatIsTicked) {
  struct Case {
    bool number;
    bool password;
  };
  for (const Case c :
       {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.number << c.password);
    // Blanks what the previous round stored, so a value found after the login was written by that
    // login. This is also why an unticked number is expected as an empty string and not as a
    // missing key.
    ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, ""));
    passwords_.Clear();
    // A login uses up its code, so each round needs a new picture even though the code is always
    // ABCD.
    Controller().FetchVerifyPicture();
    FillBoxes("10001", kPassword);
    // Ticks are set without a Clicked event, because a click forgets the stored value by itself.
    // That leaves the login as the only thing that can change the store.
    window_.SetChecked(kRememberNumber, c.number);
    window_.SetChecked(kRememberPassword, c.password);
    // Set without an event as well, so the button starts the login and not the fourth character.
    window_.SetText(kLoginCode, "ABCD");
    PressButton();
    EXPECT_EQ(Stored(kLoginNumberKey), c.number ? "10001" : "");
    EXPECT_EQ(passwords_.Contents().has_value(), c.password);
    if (c.password) {
      EXPECT_EQ(passwords_.Contents(), (KeptPassword{"10001", kPassword}));
    }
    EXPECT_FALSE(Stored(kLoginPasswordKey).has_value());
  }
  EXPECT_EQ(signedIn_, 4);
  EXPECT_TRUE(dialogs_.Shown().empty());
}

TEST_F(LoginControllerTest, RememberedAfterASuccessfulLoginComeBackAtTheNextStart) {
  Controller().RunStartup();
  FillBoxes("10001", kPassword);
  Click(kRememberNumber);
  Click(kRememberPassword);
  Type(kLoginCode, "ABCD");
  Controller().WaitIdle();
  ASSERT_EQ(signedIn_, 1);

  // A second window and controller play the next start. They can learn the number and password
  // only from settings_ and passwords_, as the new window begins in its initial state.
  WindowState next;
  FillInitialState(LoginWindowLayout(), next);
  LoginController again(next, dialogs_, lanes_, settings_, passwords_,
                        ServiceAddresses::AllAt(server_.BaseUrl()));
  again.RunStartup();
  EXPECT_EQ(next.Text(kLoginNumber), "10001");
  EXPECT_EQ(next.Text(kLoginPassword), kPassword);
  EXPECT_TRUE(next.Checked(kRememberNumber));
  EXPECT_TRUE(next.Checked(kRememberPassword));
}

TEST_F(LoginControllerTest, FourthCharacterOfTheCodeStartsTheLogin) {
  Controller().FetchVerifyPicture();
  FillBoxes("10001", kPassword);
  Type(kLoginCode, "ABC");
  // Without this wait a login started too early might not have reached the server yet, and the
  // count of 0 would prove nothing.
  Controller().WaitIdle();
  EXPECT_EQ(Logins(), 0u);
  // Type appends, so the box goes from ABC to ABCD.
  Type(kLoginCode, "D");
  Controller().WaitIdle();
  EXPECT_EQ(Logins(), 1u);
  EXPECT_EQ(signedIn_, 1);
  EXPECT_EQ(window_.Text(kLoginButton), "用 户 登 陆");
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
}

TEST_F(LoginControllerTest, WindowIsDisabledWithItsBusyCaptionWhileTheLoginRuns) {
  Controller().FetchVerifyPicture();
  FillBoxes("10001", kPassword);
  window_.SetText(kLoginCode, "ABCD");
  // Holds the answer back for 300 ms, so the login is still running while the busy state is
  // checked.
  server_.knobs().Delay(std::chrono::milliseconds(300), "/login");
  // Sends the event directly because PressButton would wait for the end of the login. The window
  // must already be disabled when HandleInput returns, or a second press could slip in.
  Controller().HandleInput({std::string(kLoginButton), ControlEvent::Clicked});
  EXPECT_FALSE(window_.Enabled(WindowState::kWindow));
  EXPECT_EQ(window_.Text(kLoginButton), "正 在 登 陆");
  EXPECT_TRUE(Controller().LoggingIn());
  // A second press meanwhile starts nothing.
  Controller().HandleInput({std::string(kLoginButton), ControlEvent::Clicked});
  Controller().WaitIdle();
  EXPECT_EQ(Logins(), 1u);
  EXPECT_FALSE(Controller().LoggingIn());
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  EXPECT_EQ(window_.Text(kLoginButton), "用 户 登 陆");
}

TEST_F(LoginControllerTest, WrongCodeEmptiesTheBoxWithANewPictureAndFocusThere) {
  Controller().RunStartup();
  FillBoxes("10001", kPassword);
  window_.SetChecked(WindowState::kAlwaysOnTop, true);
  // Start-up has already put the focus on the code box, so the name alone cannot show that it was
  // set again. The value grows when the focus is set, which is what the later comparison uses.
  const ControlState focusBefore = window_.Get(WindowState::kFocus);
  Type(kLoginCode, "WXYZ");
  Controller().WaitIdle();
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"警告: 您登陆的号码-验证错误"});
  EXPECT_EQ(window_.Text(kLoginCode), "");
  // One picture from the start-up and one after the refusal.
  EXPECT_EQ(Pictures(), 2u);
  EXPECT_EQ(window_.Text(WindowState::kFocus), kLoginCode);
  EXPECT_GT(window_.Get(WindowState::kFocus).value, focusBefore.value);
  EXPECT_TRUE(window_.Checked(WindowState::kAlwaysOnTop));
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  EXPECT_EQ(signedIn_, 0);
  EXPECT_FALSE(Stored(kLoginNumberKey).has_value());
}

TEST_F(LoginControllerTest, EmptyCodeShowsTheNoticeAndSendsNothing) {
  FillBoxes("10001", kPassword);
  PressButton();
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_EQ(dialogs_.Shown()[0].text, "提示: 请您填写验证码!");
  EXPECT_EQ(dialogs_.Shown()[0].title, "提示");
  EXPECT_EQ(Logins(), 0u);
  // Nothing was sent, yet the window and the caption have to come back on this path just as after
  // an answered login.
  EXPECT_TRUE(window_.Enabled(WindowState::kWindow));
  EXPECT_EQ(window_.Text(kLoginButton), "用 户 登 陆");
}

TEST_F(LoginControllerTest, TheServerHookHearsEveryLoginThatIsSentAndNoOther) {
  std::vector<std::pair<std::string, std::string>> heard;
  // Must be set before the first PressButton, which builds the controller from hooks_.
  hooks_.beforeLogin = [&](const std::string& number, const std::string& password) {
    heard.emplace_back(number, password);
  };
  FillBoxes("10001", kPassword);
  PressButton();  // no code: nothing is sent
  EXPECT_TRUE(heard.empty());
  window_.SetText(kLoginCode, "ABCD");
  PressButton();
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, std::string>>{{"10001", kPassword}}));
  EXPECT_EQ(Logins(), 1u);
}

TEST_F(LoginControllerTest, EachCheckBoxForgetsOnlyItsOwnValueOnEveryClick) {
  // Starting from true the click unticks the box, from false it ticks it, and the stored value
  // goes in both cases. Ticking alone saves nothing; that happens at the next successful login.
  for (bool tickedBefore : {true, false}) {
    SCOPED_TRACE(tickedBefore);
    ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
    ASSERT_TRUE(passwords_.Save("10001", kPassword));
    window_.SetChecked(kRememberPassword, tickedBefore);
    Click(kRememberPassword);
    EXPECT_FALSE(passwords_.Contents());
    EXPECT_EQ(Stored(kLoginNumberKey), "10001");

    // The click above emptied the store, so the password is put back to show that the number's box
    // does not touch it.
    ASSERT_TRUE(passwords_.Save("10001", kPassword));
    window_.SetChecked(kRememberNumber, tickedBefore);
    Click(kRememberNumber);
    EXPECT_EQ(Stored(kLoginNumberKey), "");
    EXPECT_EQ(passwords_.Contents(), (KeptPassword{"10001", kPassword}));
  }
}

TEST_F(LoginControllerTest, DoubleClickOnThePictureFetchesANewOne) {
  // A half-typed code belongs to the old picture, so it must go when a new one is fetched.
  window_.SetText(kLoginCode, "AB");
  Controller().HandleInput({std::string(kLoginCodePicture), ControlEvent::DoubleClicked});
  Controller().WaitIdle();
  EXPECT_EQ(Pictures(), 1u);
  EXPECT_EQ(window_.Text(kLoginCode), "");
  EXPECT_FALSE(window_.Picture(kLoginCodePicture).empty());
}

TEST_F(LoginControllerTest, PictureThatCannotBeFetchedLeavesTheBoxEmpty) {
  // Some content to start with, so an empty picture afterwards shows that the failure cleared it.
  window_.SetPicture(kLoginCodePicture, "old");
  // Two drops, because libcurl may resend once when a reused connection is dropped; a single drop
  // could still end in a picture.
  server_.knobs().Drop("/getimage", 2);
  EXPECT_EQ(Controller().FetchVerifyPicture(), "");
  EXPECT_EQ(window_.Picture(kLoginCodePicture), "");
}

TEST_F(LoginControllerTest, PublishedNewReleaseStopsTheStartup) {
  std::string outdated;
  // A non-empty version from this hook means that a newer release is out; an empty one lets the
  // start-up go on, as the next test shows.
  hooks_.publishedRelease = [] { return std::string("2.0"); };
  hooks_.outdated = [&](const std::string& version) { outdated = version; };
  ASSERT_TRUE(WriteSetting(settings_, kLoginNumberKey, "10001"));
  Controller().RunStartup();
  EXPECT_EQ(outdated, "2.0");
  ASSERT_EQ(dialogs_.Shown().size(), 1u);
  EXPECT_NE(dialogs_.Shown()[0].text.find("2.0"), std::string::npos);
  // The release check comes before the rest of the start-up: no picture is requested, and the
  // stored number 10001 is not restored.
  EXPECT_EQ(Pictures(), 0u);
  EXPECT_EQ(window_.Text(kLoginNumber), "");
}

TEST_F(LoginControllerTest, CurrentReleaseLetsTheStartupGoOn) {
  bool bannerPrepared = false;
  hooks_.publishedRelease = [] { return std::string(); };
  hooks_.outdated = [](const std::string&) { ADD_FAILURE() << "not outdated"; };
  hooks_.prepareBanner = [&] { bannerPrepared = true; };
  Controller().RunStartup();
  EXPECT_TRUE(bannerPrepared);
  EXPECT_EQ(Pictures(), 1u);
}

TEST_F(LoginControllerTest, HeadlessSignInUsesTheSameRequestAndRemembersNothing) {
  // Both boxes are ticked, so the empty stores at the end are due to SignIn itself and not to the
  // user's choice.
  window_.SetChecked(kRememberNumber, true);
  window_.SetChecked(kRememberPassword, true);
  const std::string picture = Controller().FetchVerifyPicture();
  EXPECT_EQ(picture.substr(0, 2), "BM");
  EXPECT_FALSE(Controller().SignIn("10001", "wrong", "ABCD"));
  EXPECT_EQ(dialogs_.Texts(), std::vector<std::string>{"警告: 您登陆的号码-密码错误"});
  // The refusal above used up the code, so this success also shows that a new picture was fetched
  // in between. The lower-case code is accepted for ABCD.
  EXPECT_TRUE(Controller().SignIn("10001", kPassword, "abcd"));
  // The caller learns the outcome from the return value; the signedIn hook is not called on this
  // path.
  EXPECT_EQ(signedIn_, 0);
  EXPECT_FALSE(Stored(kLoginNumberKey).has_value());
  EXPECT_FALSE(passwords_.Contents());
}

}  // namespace
}  // namespace floravin
