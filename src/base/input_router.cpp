#include "base/input_router.h"

namespace floravin {

void InputRouter::On(std::string_view control, ControlEvent event, Handler handler, Runs runs) {
  handlers_[{std::string(control), event}].push_back(Entry{std::move(handler), runs});
}

bool InputRouter::Dispatch(Session& session, const ControlInput& input) const {
  auto it = handlers_.find(std::pair{input.control, input.event});
  if (it == handlers_.end()) return false;
  for (const auto& entry : it->second) {
    if (entry.runs == Runs::AtOnce) {
      entry.handler(session, input);
    } else {
      session.tasks.Post([&session, handler = entry.handler, input] { handler(session, input); });
    }
  }
  return true;
}

}  // namespace floravin
