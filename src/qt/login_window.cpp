/*
 * Builds the login controls from their layout, then hands them to the ripple and the binder,
 * through which the state and the input handlers reach them.
 */
#include "qt/login_window.h"

#include "window/login_window_layout.h"
#include "qt/ripple_banner.h"
#include "qt/widget_builder.h"
#include "graphics/banner_ripple.h"

namespace floravin {

LoginWindow::LoginWindow(WindowState& state, QWidget* parent) : QWidget(parent) {
  ControlWidgets widgets = BuildWindow(LoginWindowLayout(), this);
  // Must precede the next line, which moves widgets away.
  banner_ = AttachRipple(widgets, LoginWindowLayout(), kLoginBanner, kLoginRippleTimer);
  binder_ = std::make_unique<WindowBinder>(this, std::move(widgets), state);
}

LoginWindow::~LoginWindow() {
  // The binder goes before the widgets it points at.
  binder_.reset();
}

}  // namespace floravin
