#pragma once

#include <string>

namespace floravin {

// What the user chose in the box that says the login lapsed.
enum class LapseChoice { kSignInAgain, kExit };

// What the core asks of a front end when the login lapses during a run. The window answers
// with its boxes and the login window; headless mode on its standard streams. Called on a
// task's thread (never the GUI thread), and each call may wait for the user.
class ReloginFrontEnd {
 public:
  virtual ~ReloginFrontEnd() = default;
  // The lapse box: text, with the buttons 重新登录 and 退出.
  virtual LapseChoice AskLapse(const std::string& text) = 0;
  // Signs the same account in again with a fresh verification picture; returns once the
  // login succeeded (true) or the user gave up, or the program is ending (false). The main
  // window keeps its state meanwhile.
  virtual bool SignInAgain() = 0;
  // Tells the user on the desktop (a notification), for a user who is not looking at the
  // window.
  virtual void Notify(const std::string& title, const std::string& text) = 0;
};

}  // namespace floravin
