#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "base/run_context.h"
#include "garden/garden_owner.h"
#include "net/game_answer.h"

// Friends' gardens asked for ahead of their turn in a sweep, several at once, each on an
// exchange of its own (the HTTP client keeps their connections alive between requests).
// Only the requests go ahead: the answers wait, unread, until the sweep takes them in its
// own order and deals with them on its own thread.
//
//   GardenReadAhead ahead(session, 4);
//   ahead.Ask(row, owner);                 // sent as soon as one of the 4 exchanges is free
//   GameAnswer answer = ahead.Take(row);   // waits for it
//   // going out of scope: the gardens not yet sent are never sent, those under way are
//   // waited for and thrown away
namespace floravin {

// The read-ahead setting: how many gardens a sweep has on their way at once, 1 to 8
// (1: one garden at a time, each fetched at its turn).
inline constexpr int kDefaultReadAhead = 4;
inline constexpr int kMaxReadAhead = 8;

// The read-ahead the box holds: a whole number from 1 to 8; anything else (empty, not a
// number, out of range) gives the default.
int ReadAheadSetting(const WindowState& window);

class GardenReadAhead {
 public:
  // exchanges: how many requests may be under way at once (at least 1).
  GardenReadAhead(RunContext& session, int exchanges);
  ~GardenReadAhead();
  GardenReadAhead(const GardenReadAhead&) = delete;
  GardenReadAhead& operator=(const GardenReadAhead&) = delete;

  // Queues the garden request for owner, known by key (a key asked for and not yet taken
  // is not asked for again).
  void Ask(int key, const GardenOwner& owner);
  bool Asked(int key) const;
  // Gardens asked for and not yet taken or dropped.
  std::size_t Waiting() const;
  // The answer for key, once it came; an empty answer for a key never asked for.
  GameAnswer Take(int key);
  // Forgets key's garden: not sent if it has not gone yet, its answer unread if it has.
  void Drop(int key);

 private:
  struct Request {
    GardenOwner owner;
    bool answered = false;
    GameAnswer answer{std::string()};
  };

  void Exchange();

  RunContext& session_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Request>> queue_;          // not sent yet, oldest first
  std::map<int, std::shared_ptr<Request>> requests_;  // asked for, not taken
  bool ending_ = false;
  std::vector<std::thread> exchanges_;
};

}  // namespace floravin
