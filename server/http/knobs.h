#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Faults a test can switch on in the local server: slow answers, the "busy" answer,
// garbage instead of an answer, an HTTP 500 error page, a connection dropped without
// any answer, and a login that lapses. Each fault
// applies to requests whose path (query string excluded) starts with a prefix (empty: every
// path), either to every such request or only to the next N of them. Thread-safe.
//
// A dropped connection closes without a byte of answer. Note that libcurl, when this
// happens on a connection it reused, silently resends the request once on a new one; a
// client test that wants to see the failure drops more than one request.
namespace floravin::server {

enum class KnobFault {
  kNone,
  kBusy,     // "系统内部繁忙" instead of the normal answer (the login busy text on "/login")
  kGarbage,  // bytes that are no answer at all
  kDrop,     // the connection closes without an answer
  kServerError,  // status 500 with an HTML error page, as a failing web server sends it
  kLapse,    // the request's login ends first: a game call is answered
             // "您还没有登录", as after a lapsed login
};

// What the knobs do to one request: first wait, then the fault (if any).
struct KnobEffect {
  std::chrono::milliseconds delay{0};
  KnobFault fault = KnobFault::kNone;
};

class Knobs {
 public:
  static constexpr int kEveryRequest = -1;

  // Later settings add to earlier ones; for one request the first matching delay and the
  // first matching fault (in the order they were set) apply, and only those are used up.
  void Delay(std::chrono::milliseconds delay, std::string pathPrefix = {},
             int times = kEveryRequest);
  void Busy(std::string pathPrefix = {}, int times = kEveryRequest);
  void Garbage(std::string pathPrefix = {}, int times = kEveryRequest);
  void Drop(std::string pathPrefix = {}, int times = kEveryRequest);
  void Lapse(std::string pathPrefix = {}, int times = kEveryRequest);
  void Set(KnobFault fault, std::string pathPrefix = {}, int times = kEveryRequest);
  // Switches every knob off.
  void Clear();
  bool AnySet() const;

  // The effect for one request to path; counted settings are used up by it.
  KnobEffect TakeFor(std::string_view path);

 private:
  struct Rule {
    std::chrono::milliseconds delay{0};  // for a delay rule
    KnobFault fault = KnobFault::kNone;  // for a fault rule
    std::string prefix;
    int remaining = kEveryRequest;
  };
  void Add(Rule rule);

  mutable std::mutex mutex_;
  std::vector<Rule> rules_;
};

// The bytes a garbage answer carries: not JSON, not text, with a zero byte inside.
std::string GarbageAnswerBytes();

// The HTML page a server-error answer (status 500) carries.
std::string_view ServerErrorPage();

}  // namespace floravin::server
