#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Every request the local server received, exactly as the client sent it, so tests can
// check what went over the wire. Thread-safe.
namespace floravin::server {

struct RecordedRequest {
  std::string method;  // as sent: "GET", "POST", ...
  std::string target;  // path with query string, as sent: "/getimage?aid=1&0.5"
  std::string path;    // target without its query string
  std::string query;   // the text after "?", empty when there is none
  // Header lines in the order received, names in the letter case sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // the body bytes (after undoing chunked transfer, if any)
  bool bodyCut = false;  // the body was longer than the record keeps; body holds its start
  std::string peer;  // the client's address as the server saw it: "127.0.0.1", "::1"

  // The value of the first header called name, ignoring letter case; empty when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // How many header lines are called name, ignoring letter case.
  std::size_t HeaderCount(std::string_view name) const;
  // Every Cookie header line, joined with "; " into one (a client may send several).
  std::string Cookies() const;
};

// Keeps the newest kCapacity requests, fewer when their bodies add up to more than
// kCapacityBytes: a server that runs for days (the program's own runs inside it) forgets
// older ones instead of holding every request it ever received. The newest one is always
// kept, its body cut to kCapacityBytes when longer.
class RequestRecord {
 public:
  static constexpr std::size_t kCapacity = 1000;
  static constexpr std::size_t kCapacityBytes = 16 * 1024 * 1024;

  void Add(RecordedRequest request);
  void Clear();

  std::vector<RecordedRequest> All() const;
  std::size_t Count() const;
  std::optional<RecordedRequest> Last() const;
  // Requests whose path (query string excluded) equals path, oldest first.
  std::vector<RecordedRequest> To(std::string_view path) const;
  std::size_t CountTo(std::string_view path) const;
  std::optional<RecordedRequest> LastTo(std::string_view path) const;
  // Waits until at least count requests have been received since the start or the last
  // Clear (forgotten ones included); false on time-out.
  bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::deque<RecordedRequest> requests_;
  std::size_t bodyBytes_ = 0;  // of the requests held
  std::size_t received_ = 0;
};

}  // namespace floravin::server
