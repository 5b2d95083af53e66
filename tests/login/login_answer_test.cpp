/*
 * Checks the two text ends of a login with no server or window: the form body that goes out and
 * the page that comes back. Each page is run through ClassifyLoginAnswer, and the verdict it
 * returns, not the expected one, goes on to LoginWarning and NeedsNewPicture. One table row
 * therefore follows an answer from its text to the warning and picture it leads to.
 */
#include <gtest/gtest.h>

#include <string>

#include "login/login_request.h"

namespace floravin {
namespace {

TEST(LoginFormBody, FieldsInOrderWithTheCodeAsTyped) {
  // The address in u1 is percent-encoded once, so its own equals sign is sent as %3D. The adjacent
  // literals join inside that sequence: para% and 3DblogComment give para%3DblogComment.
  EXPECT_EQ(LoginFormBody("10001", "0E9EECFE3B5E3E0FE445B704D29CC0D8", "abCd"),
            "u1=http%3A%2F%2Fstatic.floravin.invalid%2Fqzone%2Ftoolbar%2Floginsucc.html%3Fpara%"
            "3DblogComment&fp=loginerroralert&h=1&u=10001&p=0E9EECFE3B5E3E0FE445B704D29CC0D8"
            "&verifycode=abCd&aid=15000101&from_ui=1");
}

TEST(LoginFormBody, ValuesAreInsertedWithoutEscaping) {
  // An empty value keeps its field: the key and its equals sign are still sent, as in &u=&p=.
  EXPECT_EQ(LoginFormBody("", "", ""),
            "u1=http%3A%2F%2Fstatic.floravin.invalid%2Fqzone%2Ftoolbar%2Floginsucc.html%3Fpara%"
            "3DblogComment&fp=loginerroralert&h=1&u=&p=&verifycode=&aid=15000101&from_ui=1");
}

struct AnswerCase {
  std::string answer;
  LoginVerdict verdict;
  std::string warning;
  bool newPicture;
};

TEST(LoginAnswer, ClassifiedInTableOrder) {
  // A page that says 登陆成功 but goes on to ask for activation is kNeedsActivation, not kSuccess,
  // while 请先登陆 by itself is kUnknown.
  const AnswerCase cases[] = {
      {"<p>登陆成功</p>", LoginVerdict::kSuccess, "", false},
      {"登陆成功，请先登陆QQ空间激活", LoginVerdict::kNeedsActivation,
       "警告: 您登陆的号码-需要激活!", false},
      {"请先登陆", LoginVerdict::kUnknown, "警告: 您登陆的号码-未知错误", false},
      {"您输入的验证码有误，请重新输入", LoginVerdict::kWrongCode, "警告: 您登陆的号码-验证错误",
       true},
      {"您输入的密码有误", LoginVerdict::kWrongPassword, "警告: 您登陆的号码-密码错误", true},
      {"您输入的帐号不正确", LoginVerdict::kWrongNumber, "警告: 您登陆的号码-号码错误", true},
      {"系统繁忙，请稍后再试。", LoginVerdict::kBusy, "警告: 您登陆的号码-系统繁忙", true},
      {"我们暂时冻结了该号码", LoginVerdict::kFrozen, "警告: 您登陆的号码-号码冻结", true},
      // Overlaps: the earlier row wins.
      {"您输入的密码有误 系统繁忙", LoginVerdict::kWrongPassword, "警告: 您登陆的号码-密码错误",
       true},
      {"系统繁忙 我们暂时冻结了该号码", LoginVerdict::kBusy, "警告: 您登陆的号码-系统繁忙", true},
      {"您输入的验证码有误 登陆成功", LoginVerdict::kSuccess, "", false},
      // 登录 is not 登陆.
      {"登录成功", LoginVerdict::kUnknown, "警告: 您登陆的号码-未知错误", false},
      {"<html>500 Internal Server Error</html>", LoginVerdict::kUnknown,
       "警告: 您登陆的号码-未知错误", false},
      // No answer at all is a refusal of its own, never a success.
      {"", LoginVerdict::kNoAnswer, "警告: 无法连接登陆服务器,请检查网络后重试!", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    const LoginVerdict verdict = ClassifyLoginAnswer(c.answer);
    EXPECT_EQ(verdict, c.verdict);
    EXPECT_EQ(LoginWarning(verdict), c.warning);
    EXPECT_EQ(NeedsNewPicture(verdict), c.newPicture);
  }
}

}  // namespace
}  // namespace floravin
