/*
 * Sends one notification over a D-Bus connection opened for that call alone and closed again
 * before returning. Failures come back as text for the user, with the most specific reason at
 * hand.
 */
#include "program/desktop_notification.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>

namespace floravin {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// Prefers the service's message, then the error's name, then the system's text for r. sd-bus
// returns negative errno values, hence the minus sign.
std::string Reason(const sd_bus_error& error, int r) {
  if (error.message && *error.message) return error.message;
  if (error.name && *error.name) return error.name;
  return std::strerror(-r);
}

}  // namespace

std::string NotifyDesktop(const std::string& title, const std::string& text,
                          const std::string& busAddress) {
  sd_bus* bus = nullptr;
  int r = 0;
  if (busAddress.empty()) {
    r = sd_bus_open_user(&bus);
  } else {
    // Each step runs only if the one before succeeded, so r keeps the first failure.
    r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, busAddress.c_str());
    // Marks the peer as a message bus, so that sd-bus registers with it on starting.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
  }
  if (r < 0) {
    if (bus) sd_bus_unref(bus);
    return "无法连接桌面的 D-Bus 总线 (" + std::string(std::strerror(-r)) + ")";
  }
  // The timeout is in microseconds: 5 seconds become 5000000.
  sd_bus_set_method_call_timeout(
      bus, static_cast<std::uint64_t>(kNotificationTimeoutSeconds) * 1000000);

  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  r = sd_bus_call_method(bus, kService, kPath, kInterface, "Notify", &error, &reply,
                         "susssasa{sv}i", "Floravin", static_cast<std::uint32_t>(0), "",
                         title.c_str(), text.c_str(), 0, 0, static_cast<std::int32_t>(-1));
  // Filled before the error is freed, because Reason reads text that the error owns.
  std::string problem;
  if (r < 0) problem = "桌面通知服务没有回答 (" + Reason(error, r) + ")";
  sd_bus_error_free(&error);
  sd_bus_message_unref(reply);
  sd_bus_flush_close_unref(bus);
  return problem;
}

}  // namespace floravin
