/*
 * Keeps an ordered list of delay and fault rules behind one mutex and works out what they do to a
 * request. The setters all end in Add, which appends, so list order is the order of setting.
 * TakeFor walks that list for a path, merges at most one delay with one fault, and uses up counted
 * rules.
 */
#include "server/http/knobs.h"

#include <algorithm>

namespace floravin::server {

void Knobs::Delay(std::chrono::milliseconds delay, std::string pathPrefix, int times) {
  Add(Rule{delay, KnobFault::kNone, std::move(pathPrefix), times});
}

void Knobs::Busy(std::string pathPrefix, int times) {
  Set(KnobFault::kBusy, std::move(pathPrefix), times);
}

void Knobs::Garbage(std::string pathPrefix, int times) {
  Set(KnobFault::kGarbage, std::move(pathPrefix), times);
}

void Knobs::Drop(std::string pathPrefix, int times) {
  Set(KnobFault::kDrop, std::move(pathPrefix), times);
}

void Knobs::Lapse(std::string pathPrefix, int times) {
  Set(KnobFault::kLapse, std::move(pathPrefix), times);
}

void Knobs::Set(KnobFault fault, std::string pathPrefix, int times) {
  if (fault == KnobFault::kNone) return;
  Add(Rule{std::chrono::milliseconds{0}, fault, std::move(pathPrefix), times});
}

void Knobs::Add(Rule rule) {
  // Zero is dropped here because TakeFor erases rules that reach zero; any negative count becomes
  // the unlimited mark, which is never decremented.
  if (rule.remaining == 0) return;
  if (rule.remaining < 0) rule.remaining = kEveryRequest;
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
}

void Knobs::Clear() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

bool Knobs::AnySet() const {
  std::lock_guard lock(mutex_);
  return !rules_.empty();
}

KnobEffect Knobs::TakeFor(std::string_view path) {
  std::lock_guard lock(mutex_);
  KnobEffect effect;
  bool delayTaken = false;
  for (Rule& rule : rules_) {
    if (!path.starts_with(rule.prefix)) continue;
    const bool isDelay = rule.fault == KnobFault::kNone;
    // A rule passed over here keeps its count. With Drop("/a", 1) then Busy("", 2), a request to
    // "/a/x" is dropped and Busy still has 2 left.
    if (isDelay ? delayTaken : effect.fault != KnobFault::kNone) continue;
    if (isDelay) {
      effect.delay = rule.delay;
      delayTaken = true;
    } else {
      effect.fault = rule.fault;
    }
    if (rule.remaining > 0) --rule.remaining;
  }
  std::erase_if(rules_, [](const Rule& rule) { return rule.remaining == 0; });
  return effect;
}

std::string GarbageAnswerBytes() {
  static const char kBytes[] = "\xFF\xFE<html>\x01\x02 not an answer {\"result\":\x00\x9C\x5C]]";
  // The explicit size keeps the zero byte inside, and the minus one leaves off the literal's
  // terminator.
  return std::string(kBytes, sizeof kBytes - 1);
}

std::string_view ServerErrorPage() {
  return "<html><head><title>500 Internal Server Error</title></head>"
         "<body><h1>Internal Server Error</h1></body></html>";
}

}  // namespace floravin::server
