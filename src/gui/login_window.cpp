#include "gui/login_window.h"

#include "login/login_window_layout.h"
#include "gui/widget_builder.h"

namespace floravin {

LoginWindow::LoginWindow(WindowState& state, QWidget* parent) : QWidget(parent) {
  binder_ = std::make_unique<WindowBinder>(this, BuildWindow(LoginWindowLayout(), this), state);
}

LoginWindow::~LoginWindow() {
  // The binder goes before the widgets it points at.
  binder_.reset();
}

}  // namespace floravin
