#pragma once

#include <string>

#include "program/data_folder.h"
#include "base/power_control.h"

namespace floravin {

// Shutdown, restart and log-off through systemd-logind (org.freedesktop.login1 on the
// system's D-Bus, by sd-bus): PowerOff(false) and Reboot(false), not interactive so that an
// unattended request never waits on a password prompt, and TerminateSession(id) of the
// session this process runs in (found with GetSessionByPID of our own process, else
// $XDG_SESSION_ID), which ends every program of the session. Each request opens the bus
// afresh and waits at most kPowerCallTimeoutSeconds for an answer; a machine without a system
// bus or without logind is refused with the reason, never a crash.
class LogindPowerControl final : public PowerControl {
 public:
  static constexpr int kPowerCallTimeoutSeconds = 5;

  // busAddress: a D-Bus address to talk to instead of the system bus (tests: a private bus
  // with a stand-in for logind). environment: where $XDG_SESSION_ID is looked up.
  explicit LogindPowerControl(std::string busAddress = {},
                              EnvironmentLookup environment = ProcessEnvironment);

  PowerOutcome Request(PowerAction action) override;

 private:
  const std::string busAddress_;
  const EnvironmentLookup environment_;
};

}  // namespace floravin
