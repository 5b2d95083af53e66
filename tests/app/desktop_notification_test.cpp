/*
 * Sends notifications over a private D-Bus and checks both what the service received and what the
 * sender gets back. FakeNotifications puts its object and name on the bus before serving, then
 * OnNotify turns each call into one line of text that the test reads through Received.
 * NotifyDesktop returns an empty string on success and a reason otherwise. Both tests are skipped
 * where no private bus can run.
 */
#include "program/desktop_notification.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/bus_service.h"
#include "support/private_bus.h"

namespace floravin {
namespace {

using testing::PrivateBus;
using Calls = std::vector<std::string>;

// A stand-in for the desktop's notification service on a private bus: it owns
// org.freedesktop.Notifications and records each Notify with its arguments.
class FakeNotifications {
 public:
  explicit FakeNotifications(const std::string& address) : service_(address) {
    if (!service_.Connected()) return;
    sd_bus* bus = service_.Bus();
    // Static because sd-bus keeps a pointer to the table instead of copying it, so it must outlive
    // this constructor.
    static const sd_bus_vtable methods[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &FakeNotifications::OnNotify,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    // The object is added before the name is requested, so whoever finds the name also finds
    // Notify. Passing this makes it the self pointer of OnNotify, so the object must stay at its
    // address. A failure leaves ready_ false and nothing is served.
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/Notifications",
                                 "org.freedesktop.Notifications", methods, this) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) {
      return;
    }
    ready_ = true;
    service_.Serve();
  }
  // mutex_ and calls_ are declared after service_ and destroyed before it, so serving has to stop
  // before OnNotify could touch them.
  ~FakeNotifications() { service_.Stop(); }
  bool Ready() const { return ready_; }
  Calls Received() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  static int OnNotify(sd_bus_message* message, void* self, sd_bus_error*) {
    const char *app = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    std::uint32_t replaces = 99;
    // Arguments must be read in signature order: five leading values, then the actions and hints
    // are stepped over to reach the final integer.
    if (sd_bus_message_read(message, "susss", &app, &replaces, &icon, &summary, &body) < 0 ||
        sd_bus_message_skip(message, "asa{sv}") < 0) {
      return -EINVAL;
    }
    std::int32_t expire = 0;
    if (sd_bus_message_read(message, "i", &expire) < 0) return -EINVAL;
    auto* fake = static_cast<FakeNotifications*>(self);
    {
      // Recorded before the reply is sent, so a caller that waited for the reply finds its entry
      // in Received.
      std::lock_guard lock(fake->mutex_);
      fake->calls_.push_back(std::string(app) + "|" + std::to_string(replaces) + "|" + icon + "|" +
                             summary + "|" + body + "|" + std::to_string(expire));
    }
    return sd_bus_reply_method_return(message, "u", static_cast<std::uint32_t>(7));
  }

  testing::BusService service_;
  bool ready_ = false;
  mutable std::mutex mutex_;
  Calls calls_;
};

TEST(DesktopNotification, GoesToTheNotificationServiceAsFloravin) {
  PrivateBus bus;
  if (!bus.Running()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  FakeNotifications service(bus.Address());
  ASSERT_TRUE(service.Ready());

  EXPECT_EQ(NotifyDesktop("Floravin", "登陆已失效, 请您重新登陆!", bus.Address()), "");
  // Replaces 0 means no earlier notification is replaced, the empty field is the icon, and -1
  // leaves the expiry to the service.
  EXPECT_EQ(service.Received(), Calls{"Floravin|0||Floravin|登陆已失效, 请您重新登陆!|-1"});
}

// Without the service, or without a bus at all, the reason comes back; nothing throws.
TEST(DesktopNotification, WithoutAServiceOrABusTheReasonComesBack) {
  PrivateBus bus;
  if (!bus.Running()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  // The first case has a working bus on which nobody owns the name; the second has no socket to
  // connect to.
  const struct {
    const char* name;
    std::string address;
    const char* reasonStart;
  } cases[] = {
      {"no service", bus.Address(), "桌面通知服务没有回答 ("},
      {"no bus", "unix:path=/nonexistent/floravin-test-bus", "无法连接桌面的 D-Bus 总线 ("},
  };
  for (const auto& c : cases) {
    const std::string reason = NotifyDesktop("Floravin", "text", c.address);
    EXPECT_TRUE(reason.starts_with(c.reasonStart)) << c.name << ": " << reason;
  }
}

}  // namespace
}  // namespace floravin
