#pragma once

#include <string>

// The one HTTP exchange every request of the program goes through.
namespace floravin {

// Sends one HTTP/1.1 request and returns the response body exactly as received, whatever
// the status; empty bytes on failure, on a method other than GET or POST (nothing is
// sent), or after timeLimitSeconds (0 means 90). Never retries. Cookies of every answer go
// into the process-wide jar and with every later request to the same host, from any
// thread. Blocks the calling thread: never call it on the GUI thread.
std::string HttpRequest(const std::string& url, const std::string& method = {},
                        const std::string& proxy = {}, const std::string& extraHeaders = {},
                        const std::string& body = {}, int timeLimitSeconds = 0);

// URL splitting: only "http://" (any letter case) is recognised as a scheme; a URL
// without it is host, optional ":port", optional path.
std::string UrlHost(const std::string& url);  // lower case, without port
std::string UrlPath(const std::string& url);  // from the first "/" after the host; "/" if none
int UrlPort(const std::string& url);          // 80 when not given

}  // namespace floravin
