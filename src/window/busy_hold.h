#pragma once

#include "window/main_window_controls.h"
#include "window/window_state.h"

namespace floravin {

// Keeps the busy strip shown, and with kWindowLocked the window locked, for the life of one
// piece of work, however it ends. Work on several lanes overlaps (a sweep beside a refresh or
// a friend chosen by hand): the strip hides, and the window unlocks, only when the last of
// them ends.
class BusyHold {
 public:
  enum Lock { kPagesUsable, kWindowLocked };

  BusyHold(WindowState& window, Lock lock) : window_(window), lock_(lock) {
    window_.HoldShown(kBusyPanel);
    if (lock_ == kWindowLocked) window_.HoldDisabled(WindowState::kWindow);
  }
  ~BusyHold() {
    if (lock_ == kWindowLocked) window_.EndHoldDisabled(WindowState::kWindow);
    window_.EndHoldShown(kBusyPanel);
  }
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

 private:
  WindowState& window_;
  const Lock lock_;
};

}  // namespace floravin
