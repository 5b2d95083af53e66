/*
 * Worker threads take garden requests from a shared queue, send them outside the lock and store
 * the answers. A request sits in requests_ from Ask until Take or Drop, and in queue_ as well
 * until a worker picks it up. One mutex guards both, and one condition variable wakes workers for
 * new work and Take for an answer.
 */
#include "automation/garden_read_ahead.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "garden/garden_fetch.h"
#include "window/window_state.h"

namespace floravin {

int ReadAheadSetting(const WindowState& window) {
  const std::string text = window.Text(kReadAheadEdit);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "6x" stops short of the end and " 6" does not parse, so
  // both give the default.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMaxReadAhead)
    return kDefaultReadAhead;
  return value;
}

GardenReadAhead::GardenReadAhead(RunContext& session, int exchanges) : session_(session) {
  for (int i = 0; i < std::max(exchanges, 1); ++i) exchanges_.emplace_back([this] { Exchange(); });
}

GardenReadAhead::~GardenReadAhead() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  for (std::thread& exchange : exchanges_) exchange.join();
}

void GardenReadAhead::Ask(int key, const GardenOwner& owner) {
  {
    std::lock_guard lock(mutex_);
    if (ending_ || requests_.contains(key)) return;
    auto request = std::make_shared<Request>();
    request->owner = owner;
    requests_.emplace(key, request);
    queue_.push_back(std::move(request));
  }
  changed_.notify_all();
}

bool GardenReadAhead::Asked(int key) const {
  std::lock_guard lock(mutex_);
  return requests_.contains(key);
}

std::size_t GardenReadAhead::Waiting() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

GameAnswer GardenReadAhead::Take(int key) {
  std::unique_lock lock(mutex_);
  const auto found = requests_.find(key);
  if (found == requests_.end()) return GameAnswer(std::string());
  const std::shared_ptr<Request> request = found->second;
  changed_.wait(lock, [&request] { return request->answered; });
  // Erased by key, since the wait gave up the lock and found may no longer be valid.
  requests_.erase(key);
  return std::move(request->answer);
}

void GardenReadAhead::Drop(int key) {
  std::lock_guard lock(mutex_);
  const auto found = requests_.find(key);
  if (found == requests_.end()) return;
  // A request already picked up is not in the queue; its worker's shared pointer keeps it alive to
  // receive an answer nobody reads.
  std::erase(queue_, found->second);
  requests_.erase(found);
}

void GardenReadAhead::Exchange() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !queue_.empty(); });
    if (ending_) return;
    const std::shared_ptr<Request> request = queue_.front();
    queue_.pop_front();
    lock.unlock();
    GameAnswer answer = RequestGarden(session_, request->owner);
    lock.lock();
    request->answer = std::move(answer);
    request->answered = true;
    changed_.notify_all();
  }
}

}  // namespace floravin
