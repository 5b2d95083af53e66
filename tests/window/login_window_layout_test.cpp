/*
 * Checks the login window's layout: its frame, its full set of controls with their first state,
 * and the input rules of its three edit boxes. The layout is plain data, and FillInitialState
 * carries it into a WindowState, which the first test uses to see that the on-top flag arrives
 * there.
 */
#include "window/login_window_layout.h"

#include <gtest/gtest.h>

namespace floravin {
namespace {

using K = ControlKind;

TEST(LoginWindowLayout, WindowIsSmallFixedAndOnTop) {
  const auto& layout = LoginWindowLayout();
  EXPECT_EQ(layout.outer, (Geometry{50, 50, 380, 255}));
  EXPECT_EQ(layout.title, "QQ玫瑰小镇外挂辅助 - Floravin V 1.0");
  EXPECT_TRUE(layout.alwaysOnTop);
  WindowState state;
  FillInitialState(layout, state);
  // The flag has no control of its own in the layout; the state keeps it as a check mark under a
  // reserved name.
  EXPECT_TRUE(state.Checked(WindowState::kAlwaysOnTop));
}

TEST(LoginWindowLayout, Units) {
  struct Case {
    const char* name;
    ControlKind kind;
    Geometry geometry;
    const char* text;
    // The default lets a row leave visibility out; only the script host and the timer, which are
    // never shown, spell out false.
    bool visible = true;
  };
  const Case cases[] = {
      {"显示_顶部Logo", K::PictureBox, {0, 0, 374, 100}, ""},
      {"标签1", K::Label, {8, 120, 64, 24}, "您的QQ号码"},
      {"登陆_QQ号码", K::EditBox, {80, 123, 128, 20}, ""},
      {"标签2", K::Label, {8, 144, 64, 24}, "您的QQ密码"},
      {"登陆_QQ密码", K::EditBox, {80, 148, 128, 20}, ""},
      {"标签3", K::Label, {9, 172, 64, 24}, "请输入验证"},
      {"登陆_验证码", K::EditBox, {80, 175, 128, 20}, ""},
      {"登陆_显示验证码", K::PictureBox, {225, 123, 130, 45}, ""},
      {"功能_用户登陆", K::Button, {225, 172, 130, 24}, "用 户 登 陆"},
      {"设置_保存帐号", K::CheckBox, {80, 202, 96, 16}, "保存您的号码"},
      {"设置_保存密码", K::CheckBox, {184, 202, 184, 16}, "保存您的密码(公共场合慎用)"},
      {"密码组件", K::ScriptHost, {240, 128, 26, 26}, "", false},
      {"时钟1", K::Timer, {8, 200, 26, 26}, "", false},
  };
  // Equal counts, together with a successful lookup of each of the distinct names below, leave no
  // room for a control that the table does not list.
  ASSERT_EQ(LoginWindowLayout().controls.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlLayout* unit = LoginWindowLayout().Find(c.name);
    // An assertion, not an expectation, because the lines after it read through the pointer.
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->kind, c.kind);
    EXPECT_EQ(unit->parent, "");
    EXPECT_EQ(unit->geometry, c.geometry);
    EXPECT_EQ(unit->text, c.text);
    EXPECT_EQ(unit->visible, c.visible);
    EXPECT_FALSE(unit->checked);
    EXPECT_TRUE(unit->enabled);
  }
  EXPECT_EQ(LoginWindowLayout().Find("时钟1")->periodMs, 10);
}

TEST(LoginWindowLayout, EditRules) {
  const auto& number = LoginWindowLayout().Find("登陆_QQ号码")->edit;
  EXPECT_TRUE(number.digitsOnly);
  EXPECT_EQ(number.maxLength, 10);
  EXPECT_FALSE(number.password);

  const auto& password = LoginWindowLayout().Find("登陆_QQ密码")->edit;
  EXPECT_TRUE(password.password);
  EXPECT_FALSE(password.digitsOnly);
  EXPECT_EQ(password.maxLength, 0);

  const auto& code = LoginWindowLayout().Find("登陆_验证码")->edit;
  EXPECT_EQ(code.maxLength, 4);
  EXPECT_TRUE(code.centred);
  EXPECT_FALSE(code.digitsOnly) << "codes hold letters";
}

}  // namespace
}  // namespace floravin
