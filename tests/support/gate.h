#pragma once

#include <chrono>
#include <future>

namespace floravin::testing {

// A door that work running on another thread waits at until the test opens it; WaitReached
// tells the test that the work got there. One pass per gate.
class Gate {
 public:
  void Open() {
    if (!opened_) {
      opened_ = true;
      open_.set_value();
    }
  }
  // What the work does: says it has arrived, then waits for the door.
  void Pass() {
    reached_.set_value();
    openFuture_.wait();
  }
  // Whether the work got there within limit.
  bool WaitReached(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return reachedFuture_.wait_for(limit) == std::future_status::ready;
  }

 private:
  bool opened_ = false;
  std::promise<void> open_;
  std::shared_future<void> openFuture_ = open_.get_future().share();
  std::promise<void> reached_;
  std::future<void> reachedFuture_ = reached_.get_future();
};

}  // namespace floravin::testing
