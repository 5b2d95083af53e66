#pragma once

namespace floravin {

class LoginWindow;
class LoginController;

// Hands the login window's input to the controller by control name: the code box's
// keystrokes, the login button, the picture's double click and the two check boxes. The
// controller must outlive the window's binder (or the window).
void WireLoginWindow(LoginWindow& window, LoginController& controller);

}  // namespace floravin
