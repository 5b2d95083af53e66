/*
 * Checks two dialog implementations that need no user. HeadlessDialogs writes each box to a stream
 * and takes the default answer, while ScriptedDialogs uses queued answers first, then defaults,
 * and keeps the boxes for inspection, even when several threads show them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "program/headless_dialogs.h"
#include "support/scripted_dialogs.h"

namespace floravin {
namespace {

TEST(HeadlessDialogs, PrintsEveryBoxAndTakesItsDefaultAnswer) {
  std::ostringstream out;
  HeadlessDialogs dialogs(out);
  dialogs.Message("验证码错误", "登陆提示", BoxIcon::Warning);
  EXPECT_TRUE(dialogs.AskYesNo("提示: 您确定要退出本软件吗? &_& ", "退出提示"));
  EXPECT_EQ(dialogs.AskNumber("请输入数量", "出售", "12"), std::optional<std::string>("12"));
  // An empty initial value comes back as an empty string, not as nullopt, which stands for a
  // cancelled box.
  EXPECT_EQ(dialogs.AskNumber("请输入数量", "出售", ""), std::optional<std::string>(""));
  dialogs.ShowReport("错误报告", "line 1\nline 2");
  const std::string text = out.str();
  for (const char* expected :
       {"[登陆提示] 验证码错误\n", "[退出提示] 提示: 您确定要退出本软件吗? &_&  -> 是\n",
        "[出售] 请输入数量 -> 12\n", "[错误报告] \nline 1\nline 2\n"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
}

TEST(ScriptedDialogs, AnswersFromTheQueueThenDefaultsAndRecordsEveryBox) {
  ScriptedDialogs dialogs;
  dialogs.QueueYesNo(false);
  // A queued nullopt is an answer of its own, not an empty queue: n1 is cancelled despite its
  // initial "3", n2 takes "7", and n3 finds nothing queued and returns "3".
  dialogs.QueueNumber(std::nullopt);
  dialogs.QueueNumber("7");
  EXPECT_FALSE(dialogs.AskYesNo("q1", "t"));
  EXPECT_TRUE(dialogs.AskYesNo("q2", "t")) << "queue empty: Yes";
  EXPECT_EQ(dialogs.AskNumber("n1", "t", "3"), std::nullopt) << "cancelled";
  EXPECT_EQ(dialogs.AskNumber("n2", "t", "3"), std::optional<std::string>("7"));
  EXPECT_EQ(dialogs.AskNumber("n3", "t", "3"), std::optional<std::string>("3"));
  dialogs.Message("m", "", BoxIcon::Information);
  dialogs.ShowReport("r", "text");

  // For a report, the recorded text is its body; the title "r" is checked separately below.
  EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{"q1", "q2", "n1", "n2", "n3", "m", "text"}));
  const auto shown = dialogs.Shown();
  EXPECT_EQ(shown[2].initial, "3");
  EXPECT_EQ(shown[5].icon, BoxIcon::Information);
  EXPECT_EQ(shown[6].kind, ScriptedDialogs::Kind::Report);
  EXPECT_EQ(shown[6].title, "r");
}

TEST(ScriptedDialogs, TakesBoxesFromSeveralThreads) {
  ScriptedDialogs dialogs;
  {
    // Leaving this block joins the threads, so the count is taken after all 4 × 200 = 800
    // messages.
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) dialogs.Message("m");
      });
  }
  EXPECT_EQ(dialogs.Shown().size(), 800u);
}

}  // namespace
}  // namespace floravin
