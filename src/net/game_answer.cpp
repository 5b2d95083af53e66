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

const ResponseDocument& GameAnswer::Document() const {
  if (!document_) document_ = ParseResponse(text_);
  return *document_;
}

const ResponseDocument& GameAnswer::RawDocument() const {
  if (!rawDocument_) rawDocument_ = ParseResponseRaw(text_);
  return *rawDocument_;
}

}  // namespace floravin
