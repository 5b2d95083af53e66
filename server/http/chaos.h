#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "server/http/knobs.h"

// Random faults for a long unattended run of a client: every game call (a path under
// "/cgi-bin/") draws from a seeded generator whether it meets a fault and which one: the
// busy answer, garbage, an HTTP 500 page, a dropped connection, or an answer held past the
// client's time limit (then dropped, so the world is left as it was). Near the end of the
// run the caller's login can be ended. Each decision that changes a request is reported as
// one line through the sink, so a run's injected faults can be counted exactly.
//
// A dropped request on a kept-alive connection is sent again once by libcurl, at once and
// on a new connection (the same path, body and cookies within a few seconds of the drop).
// After a plain drop ("drop") that resend is let through and reported as "resent", so the
// count of faults the client could see is the faults minus the resends; after a
// "drop-again" it is dropped as well and reported as "redropped", so the client sees the
// failure. Thread-safe.
namespace floravin::server {

struct ChaosOptions {
  std::uint64_t seed = 1;
  int faultsPerThousand = 40;  // chance of a fault for each game call
  // How long an overdue answer is held: past the client's 90-second limit.
  std::chrono::milliseconds overdueDelay{95'000};
  // When set, the first game call this long after the start ends the caller's login; from
  // then on no more faults are drawn, and no overdue answer is drawn that would still be
  // held then.
  std::optional<std::chrono::milliseconds> lapseAfter;
};

struct ChaosDecision {
  KnobEffect effect;
  bool endLogin = false;  // end the login the request carries, then answer as usual
};

class Chaos {
 public:
  using Clock = std::chrono::steady_clock;
  using Sink = std::function<void(const std::string& line)>;

  Chaos(ChaosOptions options, Sink sink, Clock::time_point start);
  // Reports how many game calls it saw: "chaos SECONDS calls N".
  ~Chaos();
  Chaos(const Chaos&) = delete;
  Chaos& operator=(const Chaos&) = delete;

  // The decision for one request; resendKey identifies a request sent again (path, body
  // and cookies together).
  ChaosDecision Take(std::string_view path, std::string_view resendKey, Clock::time_point now);
  // Reports a game call the world refused: "chaos SECONDS refused PATH". A client that logs
  // some refusals without a reason (care actions) can then tell them from injected faults.
  void ReportRefusal(std::string_view path, Clock::time_point now);

 private:
  KnobFault DrawFault(Clock::time_point now, bool& overdue);
  void Report(Clock::time_point now, std::string_view what, std::string_view path);

  const ChaosOptions options_;
  const Sink sink_;
  const Clock::time_point start_;
  std::mutex mutex_;
  std::mt19937_64 random_;
  bool lapsed_ = false;
  long long gameCalls_ = 0;
  Clock::time_point overdueBusyUntil_{};
  std::string droppedKey_;
  bool droppedPersistently_ = false;
  Clock::time_point droppedUntil_{};
};

}  // namespace floravin::server
