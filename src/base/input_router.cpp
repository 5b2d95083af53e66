/*
 * Keeps handlers in a map sorted by control name, then event; an input runs its immediate handlers
 * on the calling thread before the others are posted together as one task.
 */
#include "base/input_router.h"

namespace floravin {

void InputRouter::On(std::string_view control, ControlEvent event, Handler handler, Runs runs) {
  handlers_[{std::string(control), event}].push_back(Entry{std::move(handler), runs});
}

bool InputRouter::Dispatch(RunContext& session, const ControlInput& input) const {
  auto it = handlers_.find(std::pair{input.control, input.event});
  if (it == handlers_.end()) return false;
  std::vector<Handler> onTask;
  for (const auto& entry : it->second) {
    if (entry.runs == Runs::AtOnce) {
      entry.handler(session, input);
    } else {
      onTask.push_back(entry.handler);
    }
  }
  if (!onTask.empty()) {
    // The task owns copies of the handlers and input but only refers to session, which must
    // outlive it.
    session.lanes.PostUnique(Lane::Interactive, input.control,
                             [&session, onTask = std::move(onTask), input] {
                               for (const auto& handler : onTask) handler(session, input);
                             });
  }
  return true;
}

std::vector<std::string> InputRouter::Controls() const {
  std::vector<std::string> names;
  // One control's events are adjacent in key order, so comparing with the last name is enough to
  // drop duplicates.
  for (const auto& [key, entries] : handlers_)
    if (names.empty() || names.back() != key.first) names.push_back(key.first);
  return names;
}

}  // namespace floravin
