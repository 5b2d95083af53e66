#pragma once

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>

#include <string>
#include <string_view>

#include "server/http/http_limits.h"
#include "server/http/request_record.h"

// Reading a request strictly, on Boost.Beast's parser: what the engine (http_engine.cpp)
// reads from a socket and what a test or a fuzzer feeds in as bytes goes through the same
// limits and checks.
namespace floravin::server {

using RequestParser = boost::beast::http::request_parser<boost::beast::http::string_body>;

// Sets a fresh parser's head and body limits.
void ApplyLimits(RequestParser& parser, const HttpLimits& limits);

// For a head the parser took: 400 when it must not be served although the parser let it
// through (a Transfer-Encoding that does not end in chunked leaves the body's length
// unknown); 0 when it may be served.
int HeadRefusal(const RequestParser& parser);

// The status that answers a read that failed with error: 400 for a malformed request, 413
// for a body past the limit, 431 for a head past the limit; 0 when the connection closes
// without an answer (the client left, a deadline passed, the server stops).
int ReadErrorStatus(const boost::system::error_code& error);

// The request as the client sent it, taken out of a parser that is done.
RecordedRequest TakeRequest(RequestParser& parser, std::string peer);

// Reads one request from bytes as the engine reads it from a socket.
struct ParsedRequest {
  enum class Outcome { kComplete, kIncomplete, kRefused };
  Outcome outcome = Outcome::kIncomplete;
  int status = 0;           // the refusal's status when refused
  std::size_t used = 0;     // bytes the request took when complete
  RecordedRequest request;  // when complete
};
ParsedRequest ParseRequestBytes(std::string_view bytes, const HttpLimits& limits);

}  // namespace floravin::server
