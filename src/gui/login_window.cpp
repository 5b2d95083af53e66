/*
 * Builds the login window's widgets from its layout, gives the banner its ripple and hands the
 * widgets to a WindowBinder.
 */
#include "gui/login_window.h"

#include "login/login_window_layout.h"
#include "gui/ripple_banner.h"
#include "gui/widget_builder.h"
#include "ui/banner_ripple.h"

namespace floravin {

LoginWindow::LoginWindow(WindowState& state, QWidget* parent) : QWidget(parent) {
  ControlWidgets widgets = BuildWindow(LoginWindowLayout(), this);
  // Comes before the binder, because AttachRipple looks the banner up in widgets, which the next
  // line moves away.
  banner_ = AttachRipple(widgets, LoginWindowLayout(), kLoginBanner, kLoginRippleTimer);
  binder_ = std::make_unique<WindowBinder>(this, std::move(widgets), state);
}

LoginWindow::~LoginWindow() {
  // The binder goes before the widgets it points at.
  binder_.reset();
}

}  // namespace floravin
