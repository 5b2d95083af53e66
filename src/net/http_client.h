#pragma once

#include <cstddef>
#include <string>

// The one HTTP exchange every request of the program goes through.
namespace floravin {

// The largest answer body taken (game answers and pictures are a few kilobytes); a longer
// one counts as a failed exchange, so a server that never stops sending cannot fill the
// memory.
inline constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

// Sends one HTTP/1.1 request and returns the response body exactly as received, whatever
// the status. method is read without regard to letter case: empty or "GET" sends a GET,
// "POST" a form POST of body; any other method sends nothing and gives empty bytes.
// The request goes to "http://" + UrlHost(url) + ":" + UrlPort(url) + UrlPath(url), with
// the caller's extraHeaders (lines ending in "\r\n") completed by the default Accept,
// Referer (url itself) and Accept-Language lines each time the block lacks one. A
// non-empty proxy (spaces removed) is used as an HTTP proxy. Redirects are followed.
// Empty bytes on any failure (no connection, an answer cut short, an answer longer than
// kMaxAnswerBytes) and once timeLimitSeconds have passed (0 means 90); never retries.
// Cookies of every answer go into the process-wide jar (net/cookie_jar.h) and with every
// later request to the same host, from any thread. Exchanges on different threads run side
// by side, each with state of its own. Blocks the calling thread: never call it on the GUI
// thread.
std::string HttpRequest(const std::string& url, const std::string& method = {},
                        const std::string& proxy = {}, const std::string& extraHeaders = {},
                        const std::string& body = {}, int timeLimitSeconds = 0);

// URL splitting: only "http://" (any letter case) is recognised as a scheme; a URL
// without it is host, optional ":port", optional path.
std::string UrlHost(const std::string& url);  // lower case, without port
std::string UrlPath(const std::string& url);  // from the first "/" after the host; "/" if none
int UrlPort(const std::string& url);          // the leading number after ":"; 80 when not given

}  // namespace floravin
