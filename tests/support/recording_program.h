#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "base/program_control.h"

namespace floravin::testing {

// A ProgramControl that only records what it was asked; any thread may call it.
class RecordingProgram final : public ProgramControl {
 public:
  void RemoveTrayIcon() override { ++trayRemovals; }
  void EndProgram(int exitCode) override {
    std::lock_guard lock(mutex_);
    exitCodes_.push_back(exitCode);
  }
  bool Ending() const override {
    std::lock_guard lock(mutex_);
    return !exitCodes_.empty();
  }
  std::vector<int> ExitCodes() const {
    std::lock_guard lock(mutex_);
    return exitCodes_;
  }

  std::atomic<int> trayRemovals{0};

 private:
  mutable std::mutex mutex_;
  std::vector<int> exitCodes_;
};

}  // namespace floravin::testing
