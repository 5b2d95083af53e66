#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_context.h"
#include "base/control_input.h"

namespace floravin {

// Connects user input on a window's controls (by control name and event) to the core's
// handlers. The front end reports every input through Dispatch; handlers that talk to the
// servers run on the interactive lane (Lane::Interactive), so the window stays responsive,
// while quick ones run at once on the reporting thread.
//
// The work of one control runs once at a time: while the task of an earlier input on the
// same control is queued or running, a new one is refused without a word (a double click on
// a button sends one request, not two).
class InputRouter {
 public:
  enum class Runs { OnTask, AtOnce };
  using Handler = std::function<void(RunContext&, const ControlInput&)>;

  // Several handlers may listen to one control and event; they run in the order added.
  void On(std::string_view control, ControlEvent event, Handler handler,
          Runs runs = Runs::OnTask);

  // Runs the AtOnce handlers registered for input at once, and posts one task that runs its
  // OnTask handlers in the order added, keyed by the control's name; returns whether there
  // were any handlers.
  bool Dispatch(RunContext& session, const ControlInput& input) const;

  // The names of the controls that have handlers, each once, in name order.
  std::vector<std::string> Controls() const;

 private:
  struct Entry {
    Handler handler;
    Runs runs;
  };
  std::map<std::pair<std::string, ControlEvent>, std::vector<Entry>, std::less<>> handlers_;
};

}  // namespace floravin
