/*
 * Decides for each game call whether it runs undisturbed, meets a fault or ends the login. Take
 * looks first at the lapse, then at a resend of the last dropped request, and asks DrawFault for a
 * new fault when neither applies. It holds the mutex throughout, even while the sink runs, so the
 * sink must not call Take. ReportRefusal takes no lock, so the sink can be entered by two threads
 * at once.
 */
#include "server/http/chaos.h"

#include <cstdio>

namespace floravin::server {
namespace {

constexpr std::string_view kGameCallPrefix = "/cgi-bin/";
// How long after a drop the same request counts as libcurl's resend.
constexpr auto kResendWindow = std::chrono::seconds(5);

// The overdue test comes first because DrawFault returns an overdue answer as kDrop. The
// persistent flag keeps its value from an earlier drop, so it counts here for kDrop alone.
std::string_view FaultName(KnobFault fault, bool overdue, bool persistent) {
  if (overdue) return "overdue";
  if (fault == KnobFault::kDrop && persistent) return "drop-again";
  switch (fault) {
    case KnobFault::kBusy:
      return "busy";
    case KnobFault::kGarbage:
      return "garbage";
    case KnobFault::kDrop:
      return "drop";
    case KnobFault::kServerError:
      return "http500";
    case KnobFault::kLapse:
      return "lapse";
    case KnobFault::kNone:
      break;
  }
  return "none";
}

}  // namespace

Chaos::Chaos(ChaosOptions options, Sink sink, Clock::time_point start)
    : options_(std::move(options)), sink_(std::move(sink)), start_(start), random_(options_.seed) {}

// The count goes where other lines have the path. It is read without the mutex, so no thread may
// still be in Take.
Chaos::~Chaos() {
  Report(Clock::now(), "calls", std::to_string(gameCalls_));
}

void Chaos::ReportRefusal(std::string_view path, Clock::time_point now) {
  Report(now, "refused", path);
}

// An empty sink turns reporting off. The stamp is the time since start_: 61,007 ms becomes
// "61.007".
void Chaos::Report(Clock::time_point now, std::string_view what, std::string_view path) {
  if (!sink_) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%lld.%03lld", static_cast<long long>(ms / 1000),
                static_cast<long long>(ms % 1000));
  sink_("chaos " + std::string(stamp) + " " + std::string(what) + " " + std::string(path));
}

// Call with the mutex held. At 40 per thousand, first draws of 0 to 39 give a fault; a second draw
// then picks its kind, so the generator advances once or twice per call.
KnobFault Chaos::DrawFault(Clock::time_point now, bool& overdue) {
  overdue = false;
  if (static_cast<int>(random_() % 1000) >= options_.faultsPerThousand) return KnobFault::kNone;
  // Overdue answers are rarer, and only one is held at a time: each holds up the client's
  // work for the whole time limit.
  switch (random_() % 13) {
    case 0: case 1: case 2:
      return KnobFault::kBusy;
    case 3: case 4: case 5:
      return KnobFault::kGarbage;
    case 6:
      // Dropped again when libcurl sends it once more, so the client sees the failure.
      droppedPersistently_ = true;
      return KnobFault::kDrop;
    case 7: case 8:
      droppedPersistently_ = false;
      return KnobFault::kDrop;
    case 9: case 10: case 11:
      return KnobFault::kServerError;
    default:
      // Nor one that would still be held when the login lapses: its failure would come after.
      if (now < overdueBusyUntil_ ||
          (options_.lapseAfter &&
           now + options_.overdueDelay + kResendWindow >= start_ + *options_.lapseAfter)) {
        // Busy stands in, so the fault rate stays the same. With a 95 s delay, the 5 s window and
        // a lapse at 600 s, this happens from 500 s on.
        return KnobFault::kBusy;
      }
      overdue = true;
      overdueBusyUntil_ = now + options_.overdueDelay;
      return KnobFault::kDrop;
  }
}

ChaosDecision Chaos::Take(std::string_view path, std::string_view resendKey,
                          Clock::time_point now) {
  ChaosDecision decision;
  if (!path.starts_with(kGameCallPrefix)) return decision;
  std::lock_guard lock(mutex_);
  ++gameCalls_;
  if (lapsed_) return decision;
  if (options_.lapseAfter && now - start_ >= *options_.lapseAfter) {
    lapsed_ = true;
    decision.endLogin = true;
    Report(now, "lapse", path);
    return decision;
  }
  // Forgetting the key at the first match means a third sending is drawn for like a new request.
  if (!droppedKey_.empty() && now < droppedUntil_ && resendKey == droppedKey_) {
    droppedKey_.clear();
    if (droppedPersistently_) {
      decision.effect.fault = KnobFault::kDrop;
      Report(now, "redropped", path);
    } else {
      Report(now, "resent", path);
    }
    return decision;
  }
  bool overdue = false;
  decision.effect.fault = DrawFault(now, overdue);
  if (decision.effect.fault == KnobFault::kNone) return decision;
  if (overdue) {
    decision.effect.delay = options_.overdueDelay;
  } else if (decision.effect.fault == KnobFault::kDrop) {
    // One key is remembered, so a newer drop replaces an older one. An overdue answer is not
    // remembered here.
    droppedKey_ = std::string(resendKey);
    droppedUntil_ = now + kResendWindow;
  }
  Report(now, "fault " + std::string(FaultName(decision.effect.fault, overdue, droppedPersistently_)), path);
  return decision;
}

}  // namespace floravin::server
