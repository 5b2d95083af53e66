#include "net/cookie_jar.h"

#include <curl/curl.h>

#include <ctime>
#include <limits>
#include <optional>
#include <string_view>

#include "net/curl_share.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

bool IsIpAddress(std::string_view host) {
  return !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool IsSubdomainOf(std::string_view host, std::string_view domain) {
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

// Whether a server answering for host may set a cookie for domain: host itself, or a
// domain host lies in that is neither a single label (a top-level domain) nor part of an
// address.
bool MaySetCookieFor(std::string_view host, std::string_view domain) {
  if (domain.starts_with('.')) domain.remove_prefix(1);
  if (domain.empty()) return false;
  if (domain == host) return true;
  if (IsIpAddress(host) || domain.find('.') == std::string_view::npos) return false;
  return IsSubdomainOf(host, domain);
}

// One line of libcurl's cookie list (Netscape format), or nothing for a line it cannot read.
std::optional<Cookie> ParseCookieLine(std::string_view line) {
  Cookie cookie;
  constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";
  if (line.starts_with(kHttpOnlyPrefix)) {
    cookie.httpOnly = true;
    line.remove_prefix(kHttpOnlyPrefix.size());
  }
  const std::vector<std::string> fields = Split(line, "\t");
  if (fields.size() < 7) return std::nullopt;
  cookie.domain = ToLowerAscii(fields[0]);
  if (cookie.domain.starts_with('.')) cookie.domain.erase(0, 1);
  cookie.includeSubdomains = fields[1] == "TRUE";
  cookie.path = fields[2].empty() ? "/" : fields[2];
  cookie.secure = fields[3] == "TRUE";
  cookie.expires = TextToInt(fields[4]);
  cookie.name = fields[5];
  cookie.value = fields[6];
  return cookie;
}

// A Set-Cookie text ("name=value; attribute; ...") as the cookie it asks host to keep:
// without a domain attribute the cookie is for host alone, without a path for all of host.
// Nothing for a text without a name, with characters a cookie cannot hold, or naming a
// domain host may not set cookies for.
std::optional<Cookie> ReadSetCookie(std::string_view host, std::string_view text) {
  if (text.find_first_of("\t\r\n") != std::string_view::npos) return std::nullopt;
  const std::vector<std::string> pieces = Split(text, ";");
  const std::size_t equals = pieces[0].find('=');
  if (equals == std::string::npos) return std::nullopt;
  Cookie cookie;
  cookie.name = TrimBlanks(std::string_view(pieces[0]).substr(0, equals));
  cookie.value = TrimBlanks(std::string_view(pieces[0]).substr(equals + 1));
  if (cookie.name.empty()) return std::nullopt;
  cookie.domain = host;
  cookie.path = "/";
  std::optional<std::int64_t> maxAge;
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::string_view piece = TrimBlanks(pieces[i]);
    const std::size_t at = piece.find('=');
    const std::string attribute = ToLowerAscii(TrimBlanks(piece.substr(0, at)));
    const std::string_view value =
        at == std::string_view::npos ? std::string_view() : TrimBlanks(piece.substr(at + 1));
    if (attribute == "domain") {
      std::string domain = ToLowerAscii(value.starts_with('.') ? value.substr(1) : value);
      if (!MaySetCookieFor(host, domain)) return std::nullopt;
      cookie.includeSubdomains = !IsIpAddress(host);
      cookie.domain = std::move(domain);
    } else if (attribute == "path") {
      if (value.starts_with('/')) cookie.path = value;
    } else if (attribute == "secure") {
      cookie.secure = true;
    } else if (attribute == "httponly") {
      cookie.httpOnly = true;
    } else if (attribute == "expires") {
      const time_t when = curl_getdate(std::string(value).c_str(), nullptr);
      if (when > 0) cookie.expires = when;
    } else if (attribute == "max-age") {
      maxAge = TextToInt(value);
    }
  }
  // Max-Age wins over Expires; a cookie that has run out is kept as one expired at once,
  // which replaces and so removes an earlier cookie of the same name. An age beyond what
  // the jar can count to keeps the cookie for as long as it can.
  if (maxAge) {
    const std::int64_t now = std::time(nullptr);
    if (*maxAge <= 0) {
      cookie.expires = 1;
    } else if (__builtin_add_overflow(now, *maxAge, &cookie.expires)) {
      cookie.expires = std::numeric_limits<std::int64_t>::max();
    }
  }
  return cookie;
}

// A cookie as a line of libcurl's cookie list (Netscape format).
std::string CookieLine(const Cookie& cookie) {
  std::string line = cookie.httpOnly ? "#HttpOnly_" : "";
  line += (cookie.includeSubdomains ? "." : "") + cookie.domain + "\t";
  line += cookie.includeSubdomains ? "TRUE\t" : "FALSE\t";
  line += cookie.path + "\t" + (cookie.secure ? "TRUE\t" : "FALSE\t");
  line += std::to_string(cookie.expires) + "\t" + cookie.name + "\t" + cookie.value;
  return line;
}

}  // namespace

std::vector<Cookie> CookiesForHost(const std::string& host) {
  std::vector<Cookie> cookies;
  curl_share::Lease lease;
  if (!lease.handle()) return cookies;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(lease.handle(), CURLINFO_COOKIELIST, &list) != CURLE_OK) return cookies;
  const std::string lowerHost = ToLowerAscii(host);
  const std::int64_t now = std::time(nullptr);
  for (const curl_slist* item = list; item; item = item->next) {
    std::optional<Cookie> cookie = ParseCookieLine(item->data);
    if (!cookie || (cookie->expires != 0 && cookie->expires <= now)) continue;
    const bool forHost = cookie->domain == lowerHost ||
                         (cookie->includeSubdomains && IsSubdomainOf(lowerHost, cookie->domain));
    if (forHost) cookies.push_back(std::move(*cookie));
  }
  curl_slist_free_all(list);
  return cookies;
}

bool StoreSetCookie(const std::string& host, const std::string& setCookieText) {
  const std::optional<Cookie> cookie = ReadSetCookie(ToLowerAscii(host), setCookieText);
  if (!cookie) return false;
  // Given as a cookie-list line, the cookie has exactly the identity (domain, host-only or
  // not, path, name) that libcurl gives the same cookie taken from an answer, so storing it
  // again replaces that one instead of adding a twin.
  curl_share::Lease lease;
  return lease.handle() && curl_easy_setopt(lease.handle(), CURLOPT_COOKIELIST,
                                            CookieLine(*cookie).c_str()) == CURLE_OK;
}

void StoreCookieHeader(const std::string& host, const std::string& cookieHeader) {
  for (const std::string& pair : Split(cookieHeader, ";"))
    if (!TrimBlanks(pair).empty()) StoreSetCookie(host, std::string(TrimBlanks(pair)));
}

void ClearCookies() {
  curl_share::Lease lease;
  if (lease.handle()) curl_easy_setopt(lease.handle(), CURLOPT_COOKIELIST, "ALL");
}

}  // namespace floravin
