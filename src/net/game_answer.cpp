/*
 * Judges one exchange's outcome, status and text, and words the result for logs. Fault() gives the
 * verdict that FaultText() puts into words, while the failure texts read the parsed document
 * instead. Each of the two parses runs once, on first need, and is then kept in the object.
 */
#include "net/game_answer.h"

#include "text/text_ops.h"
#include "text/utf8.h"

namespace floravin {

bool GameAnswer::Succeeded() const { return Contains(text_, "操作成功"); }

std::string GameAnswer::FailureReason() const {
  return LogSafeText(RemoveAll(Field("resultstr"), "\""));
}

std::string GameAnswer::FailureText() const {
  std::string reason = FailureReason();
  if (!reason.empty()) return reason;
  return text_.empty() ? "服务器没有应答!" : "服务器的应答无法读取!";
}

CallFault GameAnswer::Fault() const {
  switch (outcome_) {
    case HttpOutcome::kAnswered: break;
    case HttpOutcome::kRefused: return CallFault::kRefused;
    case HttpOutcome::kTimeLimit: return CallFault::kTimeLimit;
    case HttpOutcome::kNotSent:
    case HttpOutcome::kNoAnswer: return CallFault::kNoAnswer;
  }
  // Only kAnswered gets this far. The status is tested before the text, so status 500 with an
  // empty body gives kHttpStatus, not kNoAnswer.
  if (status_ >= 400) return CallFault::kHttpStatus;
  if (text_.empty()) return CallFault::kNoAnswer;
  return Document().Empty() ? CallFault::kUnreadable : CallFault::kNone;
}

std::string GameAnswer::FaultText() const {
  switch (Fault()) {
    case CallFault::kNone: return {};
    case CallFault::kNoAnswer: return "no answer";
    case CallFault::kTimeLimit: return "time limit";
    case CallFault::kRefused: return "connection refused";
    case CallFault::kHttpStatus: return "HTTP status " + std::to_string(status_);
    case CallFault::kUnreadable: return "unreadable answer";
  }
  return {};
}

const ResponseDocument& GameAnswer::Document() const {
  // The kept parse stays right because no method here changes text_. The returned reference lives
  // only as long as this answer.
  if (!document_) document_ = ParseResponse(text_);
  return *document_;
}

const ResponseDocument& GameAnswer::RawDocument() const {
  if (!rawDocument_) rawDocument_ = ParseResponseRaw(text_);
  return *rawDocument_;
}

}  // namespace floravin
