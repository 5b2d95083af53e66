#pragma once

#include <string>
#include <utility>

namespace floravin {

// What the timed operation asks of the operating system.
enum class PowerAction {
  PowerOff,  // shut the computer down
  Reboot,    // restart it
  LogOff,    // end the user's session
};

// The answer to a power request.
struct PowerOutcome {
  bool accepted = false;  // the system took the request
  std::string problem;    // otherwise why not, for the activity log
};

// Shutdown, restart and log-off, running programs closed by the system. The program's
// implementation asks systemd-logind over D-Bus; tests give a fake that records.
class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // Sends the request and returns once the system has answered it (or refused to be asked).
  // May block briefly on the system's message bus: run it on a task, never on a timer.
  virtual PowerOutcome Request(PowerAction action) = 0;
};

// A PowerControl for a program that has none: every request is refused with problem.
class NoPowerControl final : public PowerControl {
 public:
  explicit NoPowerControl(std::string problem) : problem_(std::move(problem)) {}
  PowerOutcome Request(PowerAction) override { return {false, problem_}; }

 private:
  std::string problem_;
};

}  // namespace floravin
