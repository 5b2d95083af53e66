/*
 * Registers one forwarding handler for five control events, so the controller receives each input
 * unchanged and tells them apart itself.
 */
#include "qt/login_window_wiring.h"

#include "login/login_controller.h"
#include "qt/login_window.h"
#include "window/login_window_layout.h"

namespace floravin {

void WireLoginWindow(LoginWindow& window, LoginController& controller) {
  // Holds the controller by reference; the handlers stay in the binder after this function
  // returns.
  const auto forward = [&controller](const ControlInput& input) { controller.HandleInput(input); };
  WindowBinder& binder = window.Binder();
  binder.On(kLoginCode, ControlEvent::TextChanged, forward);
  binder.On(kLoginButton, ControlEvent::Clicked, forward);
  binder.On(kLoginCodePicture, ControlEvent::DoubleClicked, forward);
  binder.On(kRememberNumber, ControlEvent::Clicked, forward);
  binder.On(kRememberPassword, ControlEvent::Clicked, forward);
}

}  // namespace floravin
