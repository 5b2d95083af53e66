/*
 * Runs LogindPowerControl against a private message bus on which a fake login manager answers, so
 * power requests are recorded instead of carried out. A request travels over the bus to the fake,
 * which notes the call under a mutex and replies with success or an error as its two flags tell
 * it; the tests then compare the outcome with the recorded calls. The fixture builds the bus first
 * and the fake on its address second. The last test does without the fixture, to cover a missing
 * bus and a bus where nobody owns the login manager's name.
 */
#include "program/logind_power.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/bus_service.h"
#include "support/private_bus.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

using namespace std::chrono_literals;

// A stand-in for systemd-logind on a private bus: it owns org.freedesktop.login1, records
// every call with its arguments, and answers as told.
class FakeLogind {
 public:
  static constexpr const char* kSessionPath = "/org/freedesktop/login1/session/c7";

  // Any failure returns early and leaves ready_ false, which SetUp turns into a failed test. The
  // objects are registered before the name is requested, so a client that finds the name also
  // finds the methods behind it.
  explicit FakeLogind(const std::string& address) : service_(address) {
    if (!service_.Connected()) return;
    sd_bus* bus = service_.Bus();
    // Static because sd-bus keeps using the table after registration instead of copying it.
    // PowerOff and Reboot share one handler, which tells them apart by the message's member name.
    static const sd_bus_vtable manager[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("PowerOff", "b", "", &FakeLogind::OnBoolCall, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Reboot", "b", "", &FakeLogind::OnBoolCall, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("TerminateSession", "s", "", &FakeLogind::OnTerminateSession,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("GetSessionByPID", "u", "o", &FakeLogind::OnGetSessionByPid,
                      SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END};
    static const sd_bus_vtable session[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_PROPERTY("Id", "s", &FakeLogind::GetSessionId, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_VTABLE_END};
    // The this pointer given here comes back to the static handlers as their self argument.
    if (sd_bus_add_object_vtable(bus, nullptr, "/org/freedesktop/login1",
                                 "org.freedesktop.login1.Manager", manager, this) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, kSessionPath, "org.freedesktop.login1.Session",
                                 session, this) < 0 ||
        sd_bus_request_name(bus, "org.freedesktop.login1", 0) < 0) {
      return;
    }
    ready_ = true;
    service_.Serve();
  }
  // Members are destroyed in reverse order, calls_ and mutex_ before service_, so serving stops
  // here while everything the handlers write to still exists.
  ~FakeLogind() { service_.Stop(); }
  bool Ready() const { return ready_; }
  // Returns a copy made under the lock, so a test can compare it without holding up a handler.
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  // Atomic, like the flag below, because a test sets it while the handlers may be reading it.
  // GetSessionByPID ignores this one.
  std::atomic<bool> refuse{false};         // answer every power call with AccessDenied
  std::atomic<bool> knowsOurPid{true};     // GetSessionByPID finds a session

 private:
  void Note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  // A refusal returns the negative error number from sd_bus_error_set_const, and sd-bus sends the
  // filled-in error to the caller. The empty reply matches the "" result signature in the table.
  int Answer(sd_bus_message* message, sd_bus_error* error) {
    if (refuse) {
      return sd_bus_error_set_const(error, "org.freedesktop.DBus.Error.AccessDenied",
                                    "Interactive authentication required.");
    }
    return sd_bus_reply_method_return(message, "");
  }
  static int OnBoolCall(sd_bus_message* message, void* self, sd_bus_error* error) {
    // sd-bus stores a "b" argument as an int; a C++ bool here would be written past its end.
    int interactive = -1;
    if (sd_bus_message_read(message, "b", &interactive) < 0) return -EINVAL;
    auto* fake = static_cast<FakeLogind*>(self);
    fake->Note(std::string(sd_bus_message_get_member(message)) + "(" +
               (interactive ? "true" : "false") + ")");
    return fake->Answer(message, error);
  }
  static int OnTerminateSession(sd_bus_message* message, void* self, sd_bus_error* error) {
    const char* id = nullptr;
    if (sd_bus_message_read(message, "s", &id) < 0) return -EINVAL;
    auto* fake = static_cast<FakeLogind*>(self);
    // The id points into the message, so it is copied into a string before the message goes away.
    fake->Note("TerminateSession(" + std::string(id) + ")");
    return fake->Answer(message, error);
  }
  static int OnGetSessionByPid(sd_bus_message* message, void* self, sd_bus_error* error) {
    std::uint32_t pid = 0;
    if (sd_bus_message_read(message, "u", &pid) < 0) return -EINVAL;
    auto* fake = static_cast<FakeLogind*>(self);
    // The code under test runs in this same process, so its pid can be compared directly. Noting
    // words instead of the number keeps the expected list the same from run to run.
    fake->Note(pid == static_cast<std::uint32_t>(getpid()) ? "GetSessionByPID(our pid)"
                                                           : "GetSessionByPID(another pid)");
    if (!fake->knowsOurPid) {
      return sd_bus_error_set_const(error, "org.freedesktop.login1.NoSessionForPID",
                                    "PID does not belong to any known session");
    }
    return sd_bus_reply_method_return(message, "o", kSessionPath);
  }
  static int GetSessionId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                          void*, sd_bus_error*) {
    return sd_bus_message_append(reply, "s", "c7");
  }

  testing::BusService service_;
  bool ready_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

using Calls = std::vector<std::string>;

// Reports every variable as unset, so the login session of whoever runs the tests cannot leak into
// a result.
std::optional<std::string> NoEnvironment(const std::string&) { return std::nullopt; }

using testing::PrivateBus;

class LogindPowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp at once, so a machine without the daemon never reaches the
    // assertion on the fake.
    if (!bus_.Running()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
    ASSERT_TRUE(logind_.Ready());
  }

  // Must stay above logind_, whose initializer reads the bus address; destruction then also takes
  // the fake off before its bus.
  PrivateBus bus_;
  FakeLogind logind_{bus_.Address()};
};

TEST_F(LogindPowerTest, EachActionIsItsLogindMethodNotInteractive) {
  LogindPowerControl power(bus_.Address(), NoEnvironment);
  for (const PowerAction action : {PowerAction::PowerOff, PowerAction::Reboot, PowerAction::LogOff}) {
    const PowerOutcome outcome = power.Request(action);
    EXPECT_TRUE(outcome.accepted) << outcome.problem;
    EXPECT_EQ(outcome.problem, "");
  }
  // Log-off ends the session logind finds for our own process.
  EXPECT_EQ(logind_.Calls(), (Calls{"PowerOff(false)", "Reboot(false)", "GetSessionByPID(our pid)",
                                    "TerminateSession(c7)"}));
}

TEST_F(LogindPowerTest, LogOffFallsBackToTheSessionOfTheEnvironment) {
  // The fake's own session is c7 and the environment's is 7, so the recorded id tells which source
  // was used.
  logind_.knowsOurPid = false;
  LogindPowerControl withSession(bus_.Address(), [](const std::string& name) {
    return name == "XDG_SESSION_ID" ? std::optional<std::string>("7") : std::nullopt;
  });
  EXPECT_TRUE(withSession.Request(PowerAction::LogOff).accepted);
  EXPECT_EQ(logind_.Calls(), (Calls{"GetSessionByPID(our pid)", "TerminateSession(7)"}));

  // No session at all: nothing is terminated, and the reason says why.
  LogindPowerControl without(bus_.Address(), NoEnvironment);
  const PowerOutcome outcome = without.Request(PowerAction::LogOff);
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.problem,
            "找不到本程序所在的登录会话 (GetSessionByPID: PID does not belong to any known "
            "session; 没有 XDG_SESSION_ID)");
  // Two calls came from the first log-off and one from this one, its failed GetSessionByPID; a
  // TerminateSession would have made four.
  EXPECT_EQ(logind_.Calls().size(), 3u);
}

TEST_F(LogindPowerTest, ARefusalComesBackWithLogindsReason) {
  logind_.refuse = true;
  LogindPowerControl power(bus_.Address(), NoEnvironment);
  const PowerOutcome outcome = power.Request(PowerAction::Reboot);
  EXPECT_FALSE(outcome.accepted);
  // The text in brackets is the message of the bus error, not its name.
  EXPECT_EQ(outcome.problem, "systemd-logind 没有执行 Reboot (Interactive authentication required.)");
}

TEST(LogindPower, WithoutABusOrWithoutLogindTheRequestIsRefusedWithTheReason) {
  testing::TempFolder folder;
  // No socket exists at this path in the fresh folder, hence the system's "No such file" text.
  // This half needs no daemon, so it runs before the possible skip.
  LogindPowerControl noBus("unix:path=" + (folder.Path() / "no-bus").string(), NoEnvironment);
  const PowerOutcome outcome = noBus.Request(PowerAction::PowerOff);
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.problem, "无法连接系统的 D-Bus 总线 (No such file or directory)");

  PrivateBus bus;
  if (!bus.Running()) GTEST_SKIP() << "no dbus-daemon to run a private bus";
  LogindPowerControl noLogind(bus.Address(), NoEnvironment);
  const PowerOutcome refused = noLogind.Request(PowerAction::PowerOff);
  EXPECT_FALSE(refused.accepted);
  // Only the start is compared, because the reason in brackets does not come from the fake here.
  EXPECT_TRUE(refused.problem.starts_with("systemd-logind 没有执行 PowerOff (")) << refused.problem;
}

}  // namespace
}  // namespace floravin
