/*
 * Builds the login window's layout on first use and returns the same read-only object from then
 * on. Make fills a control from its catalogue entry; the builder adds edit rules, visibility or a
 * timer period where needed and appends it. No parent is set, so every control lies directly in
 * the client area.
 */
#include "window/login_window_layout.h"

#include <string>
#include <utility>

#include "base/product_info.h"

namespace floravin {
namespace {

// A control of the catalogue, its name, kind and default from there.
ControlLayout Make(ControlId id, Geometry geometry, std::string text = {}) {
  const ControlEntry& entry = ControlOf(id);
  ControlLayout c;
  c.name = std::string(entry.name);
  c.kind = entry.kind;
  c.geometry = geometry;
  c.text = std::move(text);
  // A default of another kind, text or index, is not taken over here.
  if (entry.initial.of == ControlDefault::Of::kChecked) c.checked = entry.initial.checked;
  return c;
}

WindowLayout BuildLoginWindowLayout() {
  WindowLayout layout;
  layout.name = "登陆窗口";
  layout.title = "QQ玫瑰小镇外挂辅助 - Floravin V " + std::string(product::kVersion);
  layout.outer = {50, 50, 380, 255};
  // The frame accounts for the difference from outer: 380 - 374 = 6 pixels across and 255 - 227 =
  // 28 down.
  layout.clientWidth = 374;
  layout.clientHeight = 227;
  layout.alwaysOnTop = true;

  auto& c = layout.controls;
  c.push_back(Make(kLoginBanner, {0, 0, 374, 100}));
  c.push_back(Make(kLoginCaption1, {8, 120, 64, 24}, "您的QQ号码"));
  auto number = Make(kLoginNumber, {80, 123, 128, 20});
  number.edit.digitsOnly = true;
  number.edit.maxLength = 10;
  // This stores a copy, so the edit rules must be set before it.
  c.push_back(number);
  c.push_back(Make(kLoginCaption2, {8, 144, 64, 24}, "您的QQ密码"));
  auto password = Make(kLoginPassword, {80, 148, 128, 20});
  password.edit.password = true;
  c.push_back(password);
  c.push_back(Make(kLoginCaption3, {9, 172, 64, 24}, "请输入验证"));
  auto code = Make(kLoginCode, {80, 175, 128, 20});
  code.edit.maxLength = 4;
  code.edit.centred = true;
  c.push_back(code);
  c.push_back(Make(kLoginCodePicture, {225, 123, 130, 45}));
  c.push_back(Make(kLoginButton, {225, 172, 130, 24}, "用 户 登 陆"));
  c.push_back(Make(kRememberNumber, {80, 202, 96, 16}, "保存您的号码"));
  c.push_back(Make(kRememberPassword, {184, 202, 184, 16}, "保存您的密码(公共场合慎用)"));
  auto script = Make(kPasswordScript, {240, 128, 26, 26});
  script.visible = false;
  c.push_back(script);
  auto timer = Make(kLoginRippleTimer, {8, 200, 26, 26});
  timer.visible = false;
  timer.periodMs = 10;
  c.push_back(timer);
  return layout;
}

}  // namespace

const WindowLayout& LoginWindowLayout() {
  static const WindowLayout layout = BuildLoginWindowLayout();
  return layout;
}

}  // namespace floravin
