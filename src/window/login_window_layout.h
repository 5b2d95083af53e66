#pragma once

#include <string_view>

#include "window/control_layout.h"

namespace floravin {

inline constexpr std::string_view kLoginBanner = "显示_顶部Logo";
inline constexpr std::string_view kLoginNumber = "登陆_QQ号码";
inline constexpr std::string_view kLoginPassword = "登陆_QQ密码";
inline constexpr std::string_view kLoginCode = "登陆_验证码";
inline constexpr std::string_view kLoginCodePicture = "登陆_显示验证码";
inline constexpr std::string_view kLoginButton = "功能_用户登陆";
inline constexpr std::string_view kRememberNumber = "设置_保存帐号";
inline constexpr std::string_view kRememberPassword = "设置_保存密码";

// The login window as it is first built. Built once; read-only.
const WindowLayout& LoginWindowLayout();

}  // namespace floravin
