#pragma once

#include <cstdint>
#include <string>

namespace floravin {

// What the user did to a control.
enum class ControlEvent {
  Clicked,        // a button pressed, a check box clicked (its new state is in the state)
  TextChanged,    // an edit box's text changed by the user: every keystroke, every arrow step
  ItemChosen,     // a combo item chosen, a list row or tree item selected, a tab page chosen
  DoubleClicked,  // a picture box double-clicked
  MouseMoved,     // the mouse moved over a picture box (x, y in the box's coordinates)
  MenuChosen,     // an entry of a tree item's context menu chosen (item: the entry's text,
                  // value: the tree item's value)
};

struct ControlInput {
  std::string control;
  ControlEvent event;
  int x = 0;
  int y = 0;
  std::string item{};
  std::int64_t value = 0;
};

}  // namespace floravin
