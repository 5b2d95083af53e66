#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The process-wide cookie jar that every HTTP exchange reads and fills. It lives as long
// as the process and is never written to disk.
namespace floravin {

struct Cookie {
  std::string name;
  std::string value;
  std::string domain;  // without a leading dot
  bool includeSubdomains = false;
  std::string path;  // "/" when the cookie named none
  bool secure = false;
  bool httpOnly = false;
  std::int64_t expires = 0;  // Unix time; 0 for a session cookie

  friend bool operator==(const Cookie&, const Cookie&) = default;
};

// The cookies that go with a request to host (letter case ignored), whatever its path;
// expired ones left out. For handing the login to another HTTP stack such as a web view.
std::vector<Cookie> CookiesForHost(const std::string& host);

// Stores one cookie for host from the text of a "Set-Cookie: " header line after the
// header name ("name=value; path=/; ..."), as an answer from host would set it: without a
// domain attribute for host alone, without a path for every path. Returns false, storing
// nothing, for a text without a name or one whose domain attribute names a domain that
// host does not lie in (or a top-level domain).
bool StoreSetCookie(const std::string& host, const std::string& setCookieText);

// Stores every "name=value" pair of a Cookie request header ("uin=o10001; skey=@a") as a
// cookie for host and every path, the way an answer from host setting them would.
void StoreCookieHeader(const std::string& host, const std::string& cookieHeader);

// Empties the jar (a fresh start for tests, or a log-out).
void ClearCookies();

}  // namespace floravin
