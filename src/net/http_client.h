#pragma once

#include <cstddef>
#include <string>

// The one HTTP exchange every request of the program goes through.
namespace floravin {

// The largest answer body taken (game answers and pictures are a few kilobytes); a longer
// one counts as a failed exchange, so a server that never stops sending cannot fill the
// memory.
inline constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

// How one exchange ended.
enum class HttpOutcome {
  kAnswered,   // an answer came, whatever its status
  kNotSent,    // nothing was sent: a method other than GET or POST, or no request could be made
  kRefused,    // no connection: refused, or no way to the host
  kTimeLimit,  // the time limit passed before the whole answer came
  kNoAnswer,   // anything else: the host's name unknown, the connection closed before or in
               // the middle of the answer, an answer longer than kMaxAnswerBytes
};

// One exchange's result: how it ended and, when an answer came, its status and body.
struct HttpResult {
  HttpOutcome outcome = HttpOutcome::kNotSent;
  long status = 0;     // the HTTP status of the (last) answer; 0 without one
  std::string body;    // the answer's body as received; empty unless answered
  std::string detail;  // libcurl's own words for a failure; empty when answered

  bool Answered() const { return outcome == HttpOutcome::kAnswered; }
  // Answered with a status of 400 or more (the body is the server's error page, if any).
  bool ErrorStatus() const { return Answered() && status >= 400; }
};

// Why an exchange failed, in a few words for the diagnostic trace: "connection refused",
// "time limit", "no answer", "not sent", or "HTTP status 500" for an error status; empty
// for an answer with a status below 400.
std::string HttpFailureText(const HttpResult& result);

// Sends one HTTP/1.1 request and returns how it ended, with the response body exactly as
// received, whatever the status. method is read without regard to letter case: empty or
// "GET" sends a GET, "POST" a form POST of body; any other method sends nothing (kNotSent).
// The request goes to "http://" + UrlHost(url) + ":" + UrlPort(url) + UrlPath(url), with
// the caller's extraHeaders (lines ending in "\r\n") completed by the default Accept,
// Referer (url itself) and Accept-Language lines each time the block lacks one. A
// non-empty proxy (spaces removed) is used as an HTTP proxy. Redirects are followed.
// On any failure (no connection, an answer cut short, an answer longer than
// kMaxAnswerBytes, timeLimitSeconds passed; 0 means 90) the body is empty: a partial answer
// is never handed on; never retries. A failure and an error status are written to the
// diagnostic trace (log/diagnostic_trace.h) with the method, URL and cause.
// Cookies of every answer go into the process-wide jar (net/cookie_jar.h) and with every
// later request to the same host, from any thread. Exchanges on different threads run side
// by side, each with state of its own. Blocks the calling thread: never call it on the GUI
// thread.
HttpResult HttpExchange(const std::string& url, const std::string& method = {},
                        const std::string& proxy = {}, const std::string& extraHeaders = {},
                        const std::string& body = {}, int timeLimitSeconds = 0);

// HttpExchange(...).body: the body, empty bytes on any failure, for callers that need no
// cause.
std::string HttpRequest(const std::string& url, const std::string& method = {},
                        const std::string& proxy = {}, const std::string& extraHeaders = {},
                        const std::string& body = {}, int timeLimitSeconds = 0);

// URL splitting: only "http://" (any letter case) is recognised as a scheme; a URL
// without it is host, optional ":port", optional path.
std::string UrlHost(const std::string& url);  // lower case, without port
std::string UrlPath(const std::string& url);  // from the first "/" after the host; "/" if none
int UrlPort(const std::string& url);          // the leading number after ":"; 80 when not given

}  // namespace floravin
