#include "window/login_window_layout.h"

#include <string>

#include "base/product_info.h"

namespace floravin {
namespace {

using K = ControlKind;

ControlLayout Make(std::string_view name, ControlKind kind, Geometry geometry,
                   std::string text = {}) {
  ControlLayout c;
  c.name = std::string(name);
  c.kind = kind;
  c.geometry = geometry;
  c.text = std::move(text);
  return c;
}

WindowLayout BuildLoginWindowLayout() {
  WindowLayout layout;
  layout.name = "登陆窗口";
  layout.title = "QQ玫瑰小镇外挂辅助 - Floravin V " + std::string(product::kVersion);
  layout.outer = {50, 50, 380, 255};
  layout.clientWidth = 374;
  layout.clientHeight = 227;
  layout.alwaysOnTop = true;

  auto& c = layout.controls;
  c.push_back(Make(kLoginBanner, K::PictureBox, {0, 0, 374, 100}));
  c.push_back(Make("标签1", K::Label, {8, 120, 64, 24}, "您的QQ号码"));
  auto number = Make(kLoginNumber, K::EditBox, {80, 123, 128, 20});
  number.edit.digitsOnly = true;
  number.edit.maxLength = 10;
  c.push_back(number);
  c.push_back(Make("标签2", K::Label, {8, 144, 64, 24}, "您的QQ密码"));
  auto password = Make(kLoginPassword, K::EditBox, {80, 148, 128, 20});
  password.edit.password = true;
  c.push_back(password);
  c.push_back(Make("标签3", K::Label, {9, 172, 64, 24}, "请输入验证"));
  auto code = Make(kLoginCode, K::EditBox, {80, 175, 128, 20});
  code.edit.maxLength = 4;
  code.edit.centred = true;
  c.push_back(code);
  c.push_back(Make(kLoginCodePicture, K::PictureBox, {225, 123, 130, 45}));
  c.push_back(Make(kLoginButton, K::Button, {225, 172, 130, 24}, "用 户 登 陆"));
  c.push_back(Make(kRememberNumber, K::CheckBox, {80, 202, 96, 16}, "保存您的号码"));
  c.push_back(
      Make(kRememberPassword, K::CheckBox, {184, 202, 184, 16}, "保存您的密码(公共场合慎用)"));
  auto script = Make("密码组件", K::ScriptHost, {240, 128, 26, 26});
  script.visible = false;
  c.push_back(script);
  auto timer = Make("时钟1", K::Timer, {8, 200, 26, 26});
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
