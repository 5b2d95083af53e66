#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "base/service_addresses.h"
#include "base/task_lanes.h"
#include "base/user_dialogs.h"
#include "login/login_request.h"
#include "login/password_store.h"
#include "settings/settings_file.h"
#include "base/control_input.h"
#include "window/window_state.h"

namespace floravin {

// The login window's behaviour, without a GUI toolkit: it works on the login window's own
// WindowState (controls named as in login_window_layout.h), shows its boxes through
// UserDialogs and does all network and keyring work on the interactive lane of the TaskLanes,
// so the GUI thread never waits; the window is disabled while a login runs.
//
// Window front end:
//   LoginController login(loginState, dialogs, lanes, settings, passwords, addresses, hooks);
//   WireLoginWindow(window, login);   // qt/login_window_wiring.h: input -> HandleInput
//   login.Start();                    // the start-up sequence, on a task
//
// Headless front end (blocking calls, any thread but the GUI thread):
//   login.RunStartup();               // or only RestoreRemembered()
//   std::string picture = login.FetchVerifyPicture();   // save it for the user to read
//   bool ok = login.SignIn(number, password, code);
//
// The remembered number lives in the settings file (key 登陆_QQ号码); the remembered
// password only in the PasswordStore. A plain password that an older version left under the
// key 登陆_QQ密码 is moved into the store at start-up and blanked in the file once the store
// holds it; without a store it stays in the file (the user is told) and serves the run.
class LoginController {
 public:
  struct Hooks {
    // Start-up, before anything else: whether a different release is published. Returns the
    // published version when it differs from ours, empty text when ours is current or
    // nothing could be learned. Null (the default): no release source, nothing is checked.
    std::function<std::string()> publishedRelease;
    // A different release is published: the user has been told; the front end shows the
    // download page and ends the program. Called on a task's thread. Null: the start-up
    // goes on after the notice.
    std::function<void(const std::string& version)> outdated;
    // Start-up, after the remembered values are restored: the banner's files and ripple.
    // Called on a task's thread.
    std::function<void()> prepareBanner;
    // Just before a login with a code is sent (window and headless alike), with the number
    // and password it carries: the program's own local server makes a new player's account
    // here. Called on the login's thread. Null: nothing.
    std::function<void(const std::string& number, const std::string& password)> beforeLogin;
    // A login succeeded: the front end opens the main window and hides the login window.
    // Called on the login task's thread, before the number and password are remembered
    // (a Qt front end hands it to the GUI thread itself).
    std::function<void()> signedIn;
  };

  // Everything given must outlive the controller. The caption and enabled state it sets are
  // those of window (the login window's state, filled from LoginWindowLayout()).
  LoginController(WindowState& window, UserDialogs& dialogs, TaskLanes& lanes,
                  SettingsFile& settings, PasswordStore& passwords, ServiceAddresses addresses,
                  Hooks hooks = {});
  // Waits for the controller's own tasks (those the lanes dropped count as finished).
  ~LoginController();
  LoginController(const LoginController&) = delete;
  LoginController& operator=(const LoginController&) = delete;

  // --- Window front end: return at once, the work runs on tasks.
  // The start-up sequence (window disabled until the remembered values are in).
  void Start();
  // Every user input on the login window (its state already holds the new text or check):
  //  - 登陆_验证码 TextChanged: at the 4th character, as if the login button were pressed;
  //  - 功能_用户登陆 Clicked: the login sequence (ignored while one runs);
  //  - 登陆_显示验证码 DoubleClicked: a new verification picture;
  //  - 设置_保存帐号 / 设置_保存密码 Clicked: forget the remembered number / password.
  // Other inputs are ignored. Call it on the thread that reports input (the GUI thread).
  void HandleInput(const ControlInput& input);
  // Starts the login sequence with the boxes' texts (what the button does).
  void PressLogin();
  // A new login of the same account after the old one lapsed: PrepareSignInAgain on a task,
  // the window disabled until the picture is in.
  void StartSignInAgain(const std::string& number);
  // Whether a login sequence is running.
  bool LoggingIn() const;

  // --- Blocking forms (headless mode, tests). Never on the GUI thread.
  // The whole start-up sequence: release check, RestoreRemembered, banner, picture.
  void RunStartup();
  // Fills the number and password boxes from what is remembered and ticks each check box
  // whose box is now filled; moves an old plain password into the store.
  void RestoreRemembered();
  // Moves a plain password that an older version left under the key 登陆_QQ密码 into the
  // store, filed under number, and blanks the key in the file once the store holds it.
  // Without a store, or when the store cannot keep it, the key stays as it is and the user is
  // told once. Returns that password (for this run); empty text when there was none.
  std::string MoveLegacyPassword(const std::string& number);
  // Empties the code box, fetches a new verification picture into the picture box, gives
  // the focus to the code box; returns the picture's bytes (empty when none came).
  std::string FetchVerifyPicture();
  // Readies the window for a new login of number: the number box holds it and takes no
  // typing, the password box holds the password the store keeps for that number (else what it
  // held), the code box is emptied and a fresh picture fetched.
  void PrepareSignInAgain(const std::string& number);
  // Puts number, password and code into the boxes and runs the same login request with the
  // same messages; nothing is remembered and the signedIn hook is not called. True on success.
  bool SignIn(const std::string& number, const std::string& password, const std::string& code);

  // Waits until the tasks this controller posted have finished.
  void WaitIdle();

 private:
  void Post(std::function<void()> work);
  // The login sequence with the boxes' texts: window disabled, caption "正 在 登 陆", the
  // login request, on success the signedIn hook and the ticked boxes remembered; caption and
  // window back. True on success.
  bool LoginSequence();
  LoginResult Request(const std::string& number, const std::string& password,
                      const std::string& code);
  void TaskDone();
  void Remember();
  void ForgetNumber();
  void ForgetPassword();
  // Tells the user once that there is no password store (notice, else the usual text).
  void TellNoStoreOnce(std::string_view notice = {});

  WindowState& window_;
  UserDialogs& dialogs_;
  TaskLanes& lanes_;
  SettingsFile& settings_;
  PasswordStore& passwords_;
  ServiceAddresses addresses_;
  Hooks hooks_;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  int running_ = 0;         // tasks posted and neither finished nor dropped
  bool loggingIn_ = false;  // a login sequence is running
  bool toldNoStore_ = false;
};

}  // namespace floravin
