#pragma once

#include <string>

namespace floravin {

// How long a notification request waits for the notification service.
inline constexpr int kNotificationTimeoutSeconds = 5;

// Shows a desktop notification through the desktop's notification service
// (org.freedesktop.Notifications, method Notify, on the user's session D-Bus, by sd-bus):
// application "Floravin", summary title, body text, shown for the service's default time.
// Returns empty text when the service took it, else the reason (no session bus, no
// service); never throws. busAddress: a D-Bus address to use instead of the session bus
// (tests: a private bus with a stand-in for the service). Blocks for up to
// kNotificationTimeoutSeconds: not on the GUI thread.
std::string NotifyDesktop(const std::string& title, const std::string& text,
                          const std::string& busAddress = {});

}  // namespace floravin
