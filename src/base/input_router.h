#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/session.h"
#include "base/control_input.h"

namespace floravin {

// Connects user input on a window's controls (by control name and event) to the core's
// handlers. The front end reports every input through Dispatch; handlers that talk to the
// servers run on a task of their own, so the window stays responsive, while quick ones run
// at once on the reporting thread.
class InputRouter {
 public:
  enum class Runs { OnTask, AtOnce };
  using Handler = std::function<void(Session&, const ControlInput&)>;

  // Several handlers may listen to one control and event; they run in the order added.
  void On(std::string_view control, ControlEvent event, Handler handler,
          Runs runs = Runs::OnTask);

  // Runs the handlers registered for input; returns whether there were any.
  bool Dispatch(Session& session, const ControlInput& input) const;

 private:
  struct Entry {
    Handler handler;
    Runs runs;
  };
  std::map<std::pair<std::string, ControlEvent>, std::vector<Entry>, std::less<>> handlers_;
};

}  // namespace floravin
