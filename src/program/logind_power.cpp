/*
 * Turns a power request into one method call to logind over D-Bus and reports failure as text in
 * the outcome. A request opens its own connection, and for a log-off first works out which session
 * to end, since TerminateSession needs an id. The sd-bus objects are held in small owning
 * wrappers, so the early returns on failure release them too. No connection state is kept between
 * requests.
 */
#include "program/logind_power.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

namespace floravin {
namespace {

constexpr const char* kLogind = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";
constexpr const char* kSessionInterface = "org.freedesktop.login1.Session";

// Sends what is still queued and closes the connection before dropping the reference; a plain
// unref would not flush.
struct BusCloser {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusCloser>;

// An sd_bus_error that frees itself.
class BusError {
 public:
  BusError() = default;
  ~BusError() { sd_bus_error_free(&error_); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  sd_bus_error* get() { return &error_; }
  // The error's message (or its name), else the system's text for the negative code r.
  std::string Text(int r) const {
    // Prefers what the bus peer said, since the code alone is often vague. The sd-bus calls return
    // negated errno values, so r = -2 becomes strerror(2).
    if (error_.message && *error_.message) return error_.message;
    if (error_.name && *error_.name) return error_.name;
    return std::strerror(-r);
  }

 private:
  sd_bus_error error_ = SD_BUS_ERROR_NULL;
};

PowerOutcome Refused(std::string problem) { return {false, std::move(problem)}; }

// The system bus, or the bus at address.
Bus OpenBus(const std::string& address, std::string& problem) {
  sd_bus* bus = nullptr;
  int r = 0;
  // An empty address selects the system bus, where sd-bus does all the connection steps itself.
  // With an address the steps are made by hand, and each runs only if the one before it succeeded,
  // so r keeps the first failure.
  if (address.empty()) {
    r = sd_bus_open_system(&bus);
  } else {
    r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    // Makes sd_bus_start introduce itself to a bus daemon with the Hello call. Without it the
    // connection would count as a direct link to one peer, and names such as logind's could not be
    // routed.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
  }
  if (r < 0) {
    // The bus may already be allocated when a later step fails, and no Bus owns it yet, so it is
    // released here.
    if (bus) sd_bus_unref(bus);
    problem = "无法连接系统的 D-Bus 总线 (" + std::string(std::strerror(-r)) + ")";
    return nullptr;
  }
  // The timeout is in microseconds: 5 seconds become 5000000. It applies to each call on this
  // connection, so a log-off, which makes several calls, can take longer than 5 seconds in total.
  sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(
                                          LogindPowerControl::kPowerCallTimeoutSeconds) * 1000000);
  return Bus(bus);
}

struct MessageReleaser {
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using Message = std::unique_ptr<sd_bus_message, MessageReleaser>;

// logind's id of the session our own process runs in; nothing with the reason in why.
std::optional<std::string> SessionOfThisProcess(sd_bus* bus, std::string& why) {
  BusError error;
  sd_bus_message* answer = nullptr;
  int r = sd_bus_call_method(bus, kLogind, kManagerPath, kManager, "GetSessionByPID", error.get(),
                             &answer, "u", static_cast<std::uint32_t>(getpid()));
  // Takes ownership before r is checked, so the answer is released on each return below.
  const Message reply(answer);
  if (r < 0) {
    why = error.Text(r);
    return std::nullopt;
  }
  // The string read here points into the reply and is not a copy, so reply must stay alive until
  // the property call below has used it.
  const char* path = nullptr;
  r = sd_bus_message_read(reply.get(), "o", &path);
  // Zero means that the message held nothing to read, which is not an errno value and so gets its
  // own text.
  if (r <= 0 || !path) {
    why = r < 0 ? std::strerror(-r) : "回答里没有会话";
    return std::nullopt;
  }
  BusError propertyError;
  char* id = nullptr;
  r = sd_bus_get_property_string(bus, kLogind, path, kSessionInterface, "Id",
                                 propertyError.get(), &id);
  if (r < 0 || !id) {
    why = propertyError.Text(r);
    return std::nullopt;
  }
  // sd-bus allocates the id for the caller, who must free it; it is copied into a string first.
  std::string result = id;
  std::free(id);
  if (result.empty()) why = "会话号是空的";
  return result.empty() ? std::nullopt : std::optional<std::string>(result);
}

// The session to end: the one logind finds for our process, else $XDG_SESSION_ID.
std::optional<std::string> OwnSessionId(sd_bus* bus, const EnvironmentLookup& environment,
                                        std::string& problem) {
  std::string why;
  if (auto session = SessionOfThisProcess(bus, why)) return session;
  // Asked only when logind could not name the session, as for a process started outside one. An
  // empty variable counts as unset, so logind is never sent an empty id from here.
  if (const auto fromEnvironment = environment("XDG_SESSION_ID");
      fromEnvironment && !fromEnvironment->empty()) {
    return *fromEnvironment;
  }
  problem = "找不到本程序所在的登录会话 (GetSessionByPID: " + why + "; 没有 XDG_SESSION_ID)";
  return std::nullopt;
}

}  // namespace

LogindPowerControl::LogindPowerControl(std::string busAddress, EnvironmentLookup environment)
    : busAddress_(std::move(busAddress)), environment_(std::move(environment)) {}

PowerOutcome LogindPowerControl::Request(PowerAction action) {
  std::string problem;
  const Bus bus = OpenBus(busAddress_, problem);
  if (!bus) return Refused(problem);

  BusError error;
  int r = 0;
  const char* method = "";
  switch (action) {
    case PowerAction::PowerOff:
      method = "PowerOff";
      // The "b" argument is logind's interactive flag, and 0 passes false. The reply pointer is
      // null because only success or failure matters.
      r = sd_bus_call_method(bus.get(), kLogind, kManagerPath, kManager, method, error.get(),
                             nullptr, "b", 0);
      break;
    case PowerAction::Reboot:
      method = "Reboot";
      r = sd_bus_call_method(bus.get(), kLogind, kManagerPath, kManager, method, error.get(),
                             nullptr, "b", 0);
      break;
    case PowerAction::LogOff: {
      method = "TerminateSession";
      const auto session = OwnSessionId(bus.get(), environment_, problem);
      // Without a session id nothing is sent, and the refusal carries the reasons from both
      // lookups.
      if (!session) return Refused(problem);
      r = sd_bus_call_method(bus.get(), kLogind, kManagerPath, kManager, method, error.get(),
                             nullptr, "s", session->c_str());
      break;
    }
  }
  if (r < 0) {
    return Refused("systemd-logind 没有执行 " + std::string(method) + " (" + error.Text(r) + ")");
  }
  return {true, {}};
}

}  // namespace floravin
