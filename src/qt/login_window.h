#pragma once

#include <QWidget>
#include <memory>
#include <string_view>

#include "qt/window_binder.h"
#include "window/window_state.h"

namespace floravin {

class RippleBanner;

// The login window: the controls of LoginWindowLayout() bound to the login window's own
// WindowState (not the main window's). Its behaviour is hooked by control name on Binder():
// the login button, the code box's keystrokes, the picture's double click, the two check
// boxes. Always on top while the state's WindowState::kAlwaysOnTop is checked. Its banner
// ripples (Banner(); the picture is prepared by whoever writes the banner file).
//
// Construct it on the GUI thread after FillInitialState(LoginWindowLayout(), state); it is
// not shown until show() is called. The state must outlive the window.
class LoginWindow : public QWidget {
  Q_OBJECT
 public:
  explicit LoginWindow(WindowState& state, QWidget* parent = nullptr);
  ~LoginWindow() override;

  WindowBinder& Binder() { return *binder_; }
  QWidget* Control(std::string_view name) const { return binder_->Widget(name); }
  RippleBanner& Banner() const { return *banner_; }

 private:
  std::unique_ptr<WindowBinder> binder_;
  RippleBanner* banner_ = nullptr;
};

}  // namespace floravin
