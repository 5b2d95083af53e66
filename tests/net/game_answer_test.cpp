/*
 * Checks how the text of a game answer is judged: whether it is a success, what reason and fault
 * it carries and how its fields read. The table judges texts on their own, while the next case
 * pairs each text with the result of its HTTP exchange. The last case reads one document in its
 * two forms.
 */
#include "net/game_answer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace floravin {
namespace {

struct AnswerCase {
  // Also used as the suffix of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* what;
  std::string text;
  bool succeeded;
  std::string reason;
};

// gtest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.what; }

class GameAnswerTable : public testing::TestWithParam<AnswerCase> {};

TEST_P(GameAnswerTable, SuccessAndFailureReason) {
  const GameAnswer answer(GetParam().text);
  EXPECT_EQ(answer.Succeeded(), GetParam().succeeded);
  EXPECT_EQ(answer.FailureReason(), GetParam().reason);
}

// The words 操作成功 make a success wherever they stand, even outside JSON, but the reason is read
// from resultstr alone. In the row with escapes, each whole terminal sequence becomes one U+FFFD
// (EF BF BD), and so do the carriage return and the line feed: two marks before the words and two
// after.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameAnswerTable,
    testing::Values(
        AnswerCase{"success", R"({"result":0,"resultstr":"操作成功"})", true, "操作成功"},
        AnswerCase{"success_text_anywhere", R"({"msg":"本次操作成功!"})", true, ""},
        AnswerCase{"success_without_json", "操作成功", true, ""},
        AnswerCase{"refused", R"({"result":-1,"resultstr":"您还没有登录"})", false, "您还没有登录"},
        AnswerCase{"reason_with_escaped_quotes", R"({"resultstr":"\"繁忙\" 请稍后"})", false,
                   "繁忙 请稍后"},
        AnswerCase{"reason_not_a_string", R"({"resultstr":-5})", false, "-5"},
        AnswerCase{"reason_with_escapes_and_line_ends",
                   R"({"result":-1,"resultstr":"\u001b[2J\u001b]0;x\u0007繁忙\u000d\u000a"})",
                   false, "\xEF\xBF\xBD\xEF\xBF\xBD繁忙\xEF\xBF\xBD\xEF\xBF\xBD"},
        AnswerCase{"no_answer", "", false, ""},
        AnswerCase{"broken_answer", "<html>502", false, ""}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.what; });

// The exchange's own failure is the cause, before anything the text would say.
TEST(GameAnswer, TheExchangesOutcomeComesFirst) {
  const std::string refusal = R"({"result":-1,"resultstr":"您还没有登录"})";
  const struct {
    const char* what;
    std::string text;
    HttpResult exchange;
    CallFault fault;
    std::string failureText;
  } cases[] = {
      {"time limit", "", {HttpOutcome::kTimeLimit, 0, "", "timed out"}, CallFault::kTimeLimit,
       "服务器没有应答!"},
      {"refused", "", {HttpOutcome::kRefused, 0, "", "refused"}, CallFault::kRefused,
       "服务器没有应答!"},
      {"not sent", "", {HttpOutcome::kNotSent, 0, "", ""}, CallFault::kNoAnswer, "服务器没有应答!"},
      {"empty answer", "", {HttpOutcome::kAnswered, 200, "", ""}, CallFault::kNoAnswer,
       "服务器没有应答!"},
      {"error status with a reason", refusal, {HttpOutcome::kAnswered, 502, refusal, ""},
       CallFault::kHttpStatus, "您还没有登录"},
      {"a reason with a good status", refusal, {HttpOutcome::kAnswered, 200, refusal, ""},
       CallFault::kNone, "您还没有登录"},
      {"unreadable", "<html>502", {HttpOutcome::kAnswered, 200, "<html>502", ""},
       CallFault::kUnreadable, "服务器的应答无法读取!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GameAnswer answer(c.text, c.exchange);
    EXPECT_EQ(answer.Fault(), c.fault);
    // The game's own reason wins when the text has one, even under status 502. Otherwise an empty
    // text and an unreadable one each get their fixed words.
    EXPECT_EQ(answer.FailureText(), c.failureText);
  }
}

TEST(GameAnswer, EscapedAndRawDocumentsReadTheSameTextDifferently) {
  // The raw literal holds a backslash and an "n", not a line end. Field drops the backslash and
  // leaves the "n", while RawField turns the pair into a real line end; both keep the surrounding
  // quotes.
  const GameAnswer answer(R"({"award":"玫瑰\n种子","step":"2"})");
  EXPECT_EQ(answer.Field("award"), "\"玫瑰n种子\"");
  EXPECT_EQ(answer.RawField("award"), "\"玫瑰\n种子\"");
  EXPECT_EQ(answer.RawField("step"), "\"2\"");
  EXPECT_EQ(&answer.Document(), &answer.Document()) << "parsed once";
}

}  // namespace
}  // namespace floravin
