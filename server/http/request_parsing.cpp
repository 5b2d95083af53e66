/*
 * Sets up a Beast request parser, judges what it read and turns a finished message into a
 * RecordedRequest. ParseRequestBytes runs these steps over bytes in memory: limits go in before
 * the first byte, the head is checked once it is parsed, and TakeRequest comes last because it
 * empties the parser.
 */
#include "server/http/request_parsing.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>

#include <utility>

namespace floravin::server {

namespace beast = boost::beast;
namespace http = beast::http;

void ApplyLimits(RequestParser& parser, const HttpLimits& limits) {
  parser.header_limit(static_cast<std::uint32_t>(limits.maxHeadBytes));
  parser.body_limit(limits.maxBodyBytes);
  // Lets one put go on from the head into the body instead of stopping after each part.
  parser.eager(true);
}

int HeadRefusal(const RequestParser& parser) {
  const auto& head = parser.get();
  // Beast reports chunked only when that is the final coding, so "gzip" alone is refused; 0 means
  // the head is acceptable.
  if (head.find(http::field::transfer_encoding) != head.end() && !parser.chunked()) return 400;
  return 0;
}

int ReadErrorStatus(const boost::system::error_code& error) {
  if (error == http::error::body_limit) return 413;
  if (error == http::error::header_limit || error == http::error::buffer_overflow) return 431;
  // The client ended the connection in the middle of a request, or before one.
  if (error == http::error::end_of_stream || error == http::error::partial_message) return 0;
  // Any other error of Beast's HTTP category is malformed input. The tests above must come first,
  // since their errors share this category. Errors from elsewhere, such as the socket, give 0,
  // meaning no status to answer with.
  if (error.category() == http::make_error_code(http::error::bad_method).category()) return 400;
  return 0;
}

RecordedRequest TakeRequest(RequestParser& parser, std::string peer) {
  auto message = parser.release();
  RecordedRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message) {
    request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  request.body = std::move(message.body());
  const auto question = request.target.find('?');
  // Without a "?" the position is npos and the path is the whole target; "/a?x=1" gives path "/a"
  // and query "x=1".
  request.path = request.target.substr(0, question);
  if (question != std::string::npos) request.query = request.target.substr(question + 1);
  request.peer = std::move(peer);
  return request;
}

ParsedRequest ParseRequestBytes(std::string_view bytes, const HttpLimits& limits) {
  ParsedRequest parsed;
  RequestParser parser;
  ApplyLimits(parser, limits);
  beast::error_code error;
  while (!parser.is_done()) {
    const std::size_t took = parser.put(
        boost::asio::buffer(bytes.data() + parsed.used, bytes.size() - parsed.used), error);
    // Counts only bytes the parser took, so after a complete request it marks where any following
    // bytes begin.
    parsed.used += took;
    if (error == http::error::need_more) return parsed;  // kIncomplete
    if (error) {
      parsed.outcome = ParsedRequest::Outcome::kRefused;
      parsed.status = ReadErrorStatus(error);
      return parsed;
    }
    if (parser.is_header_done() && (parsed.status = HeadRefusal(parser)) != 0) {
      parsed.outcome = ParsedRequest::Outcome::kRefused;
      return parsed;
    }
    // Without progress or an error another pass would repeat forever, so the request is left
    // incomplete.
    if (took == 0 && !parser.is_done()) return parsed;
  }
  parsed.outcome = ParsedRequest::Outcome::kComplete;
  parsed.request = TakeRequest(parser, "");
  return parsed;
}

}  // namespace floravin::server
