/*
 * Keeps received requests in a deque, oldest at the front, with running totals of body bytes and
 * of requests received. Add appends and then drops old requests until both limits hold; the
 * readers hand out copies made under the same mutex, so a result stays valid after the request is
 * forgotten. WaitForCount sleeps on the condition that Add signals.
 */
#include "server/http/request_record.h"

#include "text/text_ops.h"

namespace floravin::server {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  // Equal sizes turn the prefix test into a whole-name test; without them "Cookie2" would match
  // "Cookie".
  return a.size() == b.size() && StartsWithIgnoreCase(a, b);
}

}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (SameNameIgnoringCase(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const { return HeaderCount(name) > 0; }

std::size_t RecordedRequest::HeaderCount(std::string_view name) const {
  std::size_t count = 0;
  for (const auto& header : headers) {
    if (SameNameIgnoringCase(header.first, name)) ++count;
  }
  return count;
}

std::string RecordedRequest::Cookies() const {
  std::string cookies;
  for (const auto& [key, value] : headers) {
    if (!SameNameIgnoringCase(key, "Cookie")) continue;
    if (!cookies.empty()) cookies += "; ";
    cookies += value;
  }
  return cookies;
}

void RequestRecord::Add(RecordedRequest request) {
  // Cutting before the lock keeps other threads from waiting on it, and makes sure one body alone
  // never exceeds the byte limit.
  if (request.body.size() > kCapacityBytes) {
    request.body.resize(kCapacityBytes);
    request.body.shrink_to_fit();
    request.bodyCut = true;
  }
  {
    std::lock_guard lock(mutex_);
    bodyBytes_ += request.body.size();
    requests_.push_back(std::move(request));
    ++received_;
    // Two 10 MiB bodies add up to 20 MiB, over 16 MiB, so the older goes. The size check keeps the
    // newest request whatever its body.
    while (requests_.size() > kCapacity || (requests_.size() > 1 && bodyBytes_ > kCapacityBytes)) {
      bodyBytes_ -= requests_.front().body.size();
      requests_.pop_front();
    }
  }
  added_.notify_all();
}

void RequestRecord::Clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  bodyBytes_ = 0;
  received_ = 0;
}

std::vector<RecordedRequest> RequestRecord::All() const {
  std::lock_guard lock(mutex_);
  return {requests_.begin(), requests_.end()};
}

std::size_t RequestRecord::Count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

std::optional<RecordedRequest> RequestRecord::Last() const {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

std::vector<RecordedRequest> RequestRecord::To(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching.push_back(request);
  }
  return matching;
}

std::size_t RequestRecord::CountTo(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::size_t count = 0;
  for (const auto& request : requests_) {
    if (request.path == path) ++count;
  }
  return count;
}

std::optional<RecordedRequest> RequestRecord::LastTo(std::string_view path) const {
  std::lock_guard lock(mutex_);
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
    if (it->path == path) return *it;
  }
  return std::nullopt;
}

bool RequestRecord::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Compares received_, not the deque's size, which stops at 1000 and would never satisfy a larger
  // count.
  return added_.wait_for(lock, timeout, [&] { return received_ >= count; });
}

}  // namespace floravin::server
