/*
 * Looks up controls in a WindowLayout and turns its starting values into WindowState entries.
 * FillInitialState passes each control through InitialState, then writes two entries that come
 * from the window's own settings.
 */
#include "window/control_layout.h"

namespace floravin {

const ControlLayout* WindowLayout::Find(std::string_view control) const {
  for (const auto& c : controls)
    if (c.name == control) return &c;
  return nullptr;
}

// The pointers refer into controls, so adding to or removing from that vector can leave them
// dangling. An empty name yields the controls placed directly in the window.
std::vector<const ControlLayout*> WindowLayout::ChildrenOf(std::string_view container) const {
  std::vector<const ControlLayout*> children;
  for (const auto& c : controls)
    if (c.parent == container) children.push_back(&c);
  return children;
}

ControlState InitialState(const ControlLayout& control) {
  ControlState state;
  state.text = control.text;
  state.checked = control.checked;
  state.enabled = control.enabled;
  state.visible = control.visible;
  state.index = control.index;
  state.items = control.items;
  state.maximum = control.maximum;
  state.value = control.value;
  // The state takes only the texts; the widths stay in the layout.
  for (const auto& part : control.parts) state.parts.push_back(part.text);
  return state;
}

void FillInitialState(const WindowLayout& layout, WindowState& state) {
  for (const auto& control : layout.controls) state.Set(control.name, InitialState(control));
  ControlState window;
  window.text = layout.title;
  state.Set(WindowState::kWindow, window);
  ControlState topmost;
  topmost.checked = layout.alwaysOnTop;
  state.Set(WindowState::kAlwaysOnTop, topmost);
}

}  // namespace floravin
