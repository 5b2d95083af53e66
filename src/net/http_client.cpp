#include "net/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <string_view>
#include <vector>

#include "log/diagnostic_trace.h"
#include "net/cookie_jar.h"
#include "net/curl_share.h"
#include "net/request_headers.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr int kDefaultTimeLimitSeconds = 90;
constexpr long kMaxRedirects = 10;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

constexpr std::string_view kSetCookie = "Set-Cookie: ";

// What one exchange collects; it lives on the caller's stack for that exchange only.
struct Exchange {
  std::string body;
  // The text after "Set-Cookie: " (any letter case) of each such line of the answer; of
  // the last answer when redirects were followed.
  std::vector<std::string> setCookies;
};

// Taking fewer bytes than given makes libcurl end the exchange with an error.
size_t CollectBody(char* data, size_t size, size_t count, void* exchange) {
  std::string& body = static_cast<Exchange*>(exchange)->body;
  if (size * count > kMaxAnswerBytes - body.size()) return 0;
  body.append(data, size * count);
  return size * count;
}

// Called with each header line of the answer, line end included.
size_t CollectHeader(char* data, size_t size, size_t count, void* exchange) {
  std::vector<std::string>& setCookies = static_cast<Exchange*>(exchange)->setCookies;
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    setCookies.clear();  // a new answer begins
  } else if (StartsWithIgnoreCase(line, kSetCookie)) {
    line.remove_prefix(kSetCookie.size());
    while (line.ends_with('\r') || line.ends_with('\n')) line.remove_suffix(1);
    setCookies.emplace_back(line);
  }
  return size * count;
}

bool Append(HeaderList& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return false;
  list.release();
  list.reset(grown);
  return true;
}

// The request's header lines as libcurl takes them. libcurl itself writes the Content-Type
// (application/x-www-form-urlencoded) and Content-Length lines of a POST with a body; it
// leaves them out when a redirect turns the POST into a GET, where lines of our own would
// wrongly stay. The empty "Name:" lines keep libcurl from adding a header: no Expect ever,
// and no Content-Type or Content-Length for a POST without a body.
HeaderList HeaderListFor(const std::string& block, bool emptyPost) {
  HeaderList list;
  for (const std::string& line : HeaderLines(block))
    if (!Append(list, line)) return nullptr;
  if (!Append(list, "Expect:")) return nullptr;
  if (emptyPost && !(Append(list, "Content-Type:") && Append(list, "Content-Length:")))
    return nullptr;
  return list;
}

// The host of the URL that gave the last response, in lower case.
std::string AnsweringHost(CURL* handle) {
  char* effectiveUrl = nullptr;
  if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effectiveUrl) != CURLE_OK || !effectiveUrl)
    return {};
  return UrlHost(effectiveUrl);
}

// libcurl's cookie engine has already taken the answer's cookies for the host that sent
// them. Each one is stored again for the request's host, so a cookie set without a path
// also goes to every path of that host. Only an answer from that host itself does this,
// not one reached by a redirect elsewhere.
void StoreAnswerCookies(CURL* handle, const std::string& host,
                        const std::vector<std::string>& setCookies) {
  if (setCookies.empty() || AnsweringHost(handle) != host) return;
  for (const std::string& setCookie : setCookies) StoreSetCookie(host, setCookie);
}

HttpOutcome OutcomeOf(CURLcode code) {
  switch (code) {
    case CURLE_OK: return HttpOutcome::kAnswered;
    case CURLE_COULDNT_CONNECT: return HttpOutcome::kRefused;
    case CURLE_OPERATION_TIMEDOUT: return HttpOutcome::kTimeLimit;
    default: return HttpOutcome::kNoAnswer;
  }
}

HttpResult NotSent(std::string detail) {
  HttpResult result;
  result.detail = std::move(detail);
  return result;
}

// A failed exchange or an error status, in the trace: what was asked, why it failed, and
// libcurl's words or the error page.
void TraceFailure(const std::string& verb, const std::string& target, const HttpResult& result) {
  if (!ProgramTrace().Enabled() || (result.Answered() && !result.ErrorStatus())) return;
  Trace("HTTP " + (verb.empty() ? std::string("GET") : verb) + " " + target + ": " +
            HttpFailureText(result),
        result.Answered() ? result.body : result.detail);
}

}  // namespace

std::string HttpFailureText(const HttpResult& result) {
  switch (result.outcome) {
    case HttpOutcome::kAnswered:
      return result.status >= 400 ? "HTTP status " + std::to_string(result.status) : std::string();
    case HttpOutcome::kNotSent: return "not sent";
    case HttpOutcome::kRefused: return "connection refused";
    case HttpOutcome::kTimeLimit: return "time limit";
    case HttpOutcome::kNoAnswer: return "no answer";
  }
  return "no answer";
}

std::string HttpRequest(const std::string& url, const std::string& method, const std::string& proxy,
                        const std::string& extraHeaders, const std::string& body,
                        int timeLimitSeconds) {
  return HttpExchange(url, method, proxy, extraHeaders, body, timeLimitSeconds).body;
}

HttpResult HttpExchange(const std::string& url, const std::string& method, const std::string& proxy,
                        const std::string& extraHeaders, const std::string& body,
                        int timeLimitSeconds) {
  const std::string verb = ToUpperAscii(method);
  const bool post = verb == "POST";
  if (!post && !verb.empty() && verb != "GET") return NotSent("method " + verb);

  const std::string host = UrlHost(url);
  const std::string target = "http://" + host + ":" + std::to_string(UrlPort(url)) + UrlPath(url);
  const HeaderList headers =
      HeaderListFor(RequestHeaderBlock(url, extraHeaders), post && body.empty());
  if (!headers) return NotSent("no memory for the header lines");

  curl_share::Lease lease;
  CURL* const handle = lease.handle();
  if (!handle) return NotSent("no libcurl handle");
  Exchange exchange;
  char errorWords[CURL_ERROR_SIZE] = {};
  const long timeLimitMs =
      1000L * (timeLimitSeconds > 0 ? timeLimitSeconds : kDefaultTimeLimitSeconds);
  const std::string proxyAddress = RemoveAll(proxy, " ");

  curl_easy_setopt(handle, CURLOPT_URL, target.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, timeLimitMs);
  // An empty proxy also keeps libcurl from taking one from the environment.
  curl_easy_setopt(handle, CURLOPT_PROXY, proxyAddress.c_str());
  curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // the cookie engine, on the shared jar
  if (post) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &CollectHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorWords);

  // Any failure (no connection, the time limit, an answer cut short) gives empty bytes:
  // a partial answer is never handed on.
  const CURLcode code = curl_easy_perform(handle);
  // The lease hands the handle on to the next exchange: its error buffer must not outlive
  // this frame.
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, nullptr);
  HttpResult result;
  result.outcome = OutcomeOf(code);
  if (result.Answered()) {
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
    StoreAnswerCookies(handle, host, exchange.setCookies);
    result.body = std::move(exchange.body);
  } else {
    result.detail = errorWords[0] != '\0' ? std::string(errorWords) : curl_easy_strerror(code);
  }
  TraceFailure(verb, target, result);
  return result;
}

}  // namespace floravin
