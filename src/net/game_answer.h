#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "text/response_document.h"

// The answer of one game call and the way every caller reads it.
namespace floravin {

// A game server's answer. It belongs to the caller that made the call: keep it on that
// thread (the documents are parsed on first use).
class GameAnswer {
 public:
  explicit GameAnswer(std::string text) : text_(std::move(text)) {}

  // The answer as UTF-8 text; empty when the exchange failed.
  const std::string& Text() const { return text_; }
  // True when the answer's raw text holds "操作成功".
  bool Succeeded() const;
  // The "resultstr" member with every double quote removed: why the server refused, made
  // fit for a log line (LogSafeText: no control characters, at most 500 characters).
  std::string FailureReason() const;
  // Why the call failed, for a log line: FailureReason(), or for an answer that gives no
  // reason, what was wrong with it: "服务器没有应答!" (none came) or "服务器的应答无法读取!".
  std::string FailureText() const;

  // The answer parsed the usual way (ParseResponse), and parsed as it stands
  // (ParseResponseRaw, used by a few answers).
  const ResponseDocument& Document() const;
  const ResponseDocument& RawDocument() const;
  std::string Field(std::string_view name) const { return ResponseField(Document(), name); }
  std::string RawField(std::string_view name) const { return ResponseField(RawDocument(), name); }

 private:
  std::string text_;
  mutable std::optional<ResponseDocument> document_;
  mutable std::optional<ResponseDocument> rawDocument_;
};

}  // namespace floravin
