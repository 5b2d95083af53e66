#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/http_client.h"
#include "text/response_document.h"

// The answer of one game call and the way every caller reads it.
namespace floravin {

// Why a call brought no answer that can be read; kNone when it did (the server may still
// have refused: FailureReason).
enum class CallFault {
  kNone,
  kNoAnswer,    // nothing came back (also an empty answer), or nothing was sent
  kTimeLimit,   // the time limit passed first
  kRefused,     // no connection to the server
  kHttpStatus,  // an HTTP error status (400 or more)
  kUnreadable,  // an answer came but reads as no document
};

// A game server's answer. It belongs to the caller that made the call: keep it on that
// thread (the documents are parsed on first use).
class GameAnswer {
 public:
  // An answer that came with status 200.
  explicit GameAnswer(std::string text) : text_(std::move(text)) {}
  // The answer of an exchange: text is its body as UTF-8 text (empty unless it came); the
  // exchange's outcome and status are kept as they were.
  GameAnswer(std::string text, const HttpResult& exchange)
      : text_(std::move(text)), outcome_(exchange.outcome), status_(exchange.status) {}

  // The answer as UTF-8 text; empty when the exchange failed.
  const std::string& Text() const { return text_; }
  // Why the answer cannot be read, from the exchange's outcome on up: the exchange's own
  // failure first, then an error status, then an empty text (kNoAnswer) or one that parses
  // as no document (kUnreadable).
  CallFault Fault() const;
  // Fault() in a few words for the diagnostic trace: "no answer", "time limit",
  // "connection refused", "HTTP status 500", "unreadable answer"; empty for kNone.
  std::string FaultText() const;
  // The HTTP status of the answer; 0 when none came.
  long Status() const { return status_; }
  // True when the answer's raw text holds "操作成功".
  bool Succeeded() const;
  // The "resultstr" member with every double quote removed: why the server refused, made
  // fit for a log line (LogSafeText: no control characters, at most 500 characters).
  std::string FailureReason() const;
  // Why the call failed, for a log line: FailureReason(), or for an answer that gives no
  // reason, what was wrong with it: "服务器没有应答!" (none came: no answer, the time limit,
  // no connection) or "服务器的应答无法读取!" (an error page or no document).
  std::string FailureText() const;

  // The answer parsed the usual way (ParseResponse), and parsed as it stands
  // (ParseResponseRaw, used by a few answers).
  const ResponseDocument& Document() const;
  const ResponseDocument& RawDocument() const;
  std::string Field(std::string_view name) const { return ResponseField(Document(), name); }
  std::string RawField(std::string_view name) const { return ResponseField(RawDocument(), name); }

 private:
  std::string text_;
  HttpOutcome outcome_ = HttpOutcome::kAnswered;
  long status_ = 200;
  mutable std::optional<ResponseDocument> document_;
  mutable std::optional<ResponseDocument> rawDocument_;
};

}  // namespace floravin
