#pragma once

#include <curl/curl.h>

// libcurl state shared by every exchange of the process: the global initialisation, one
// share object holding the cookie jar and the DNS cache, and a pool of easy handles.
namespace floravin::curl_share {

// An easy handle lent for one exchange. It comes with all options at their defaults and
// attached to the shared cookie jar and DNS cache; it keeps its own idle connections, so
// an exchange that gets it back reuses a kept-alive connection to the same server.
// Its cookie engine is off until the exchange sets CURLOPT_COOKIEFILE to "" (the cookie
// list calls work on the jar without it). Returned to the pool (options reset) when the
// lease ends. A handle is never used by two
// threads at once; a lease is meant to live inside one call.
class Lease {
 public:
  Lease();
  ~Lease();
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  // Null when libcurl could not create a handle.
  CURL* handle() const { return handle_; }

 private:
  CURL* handle_;
};

}  // namespace floravin::curl_share
