#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/control_catalogue.h"
#include "window/window_state.h"

namespace floravin {

// Left, top, width, height in pixels, relative to the parent container. Controls whose
// parent is the window are placed in the window's client area; the children of a tab
// control's page are placed relative to the tab control itself (its tab row included),
// the children of a group box or panel relative to that box.
struct Geometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// How an edit box takes input.
struct EditRules {
  bool digitsOnly = false;
  int maxLength = 0;  // characters; 0 = no limit
  bool centred = false;
  bool password = false;  // characters shown as "*"
  bool readOnly = false;  // for typing; up-down arrows still work
  bool multiLine = false;
  bool verticalScrollBar = false;
  // Up-down arrows with their range. The arrows sit to the right of the box, outside the
  // width given in the geometry.
  bool upDown = false;
  int upDownMinimum = 0;
  int upDownMaximum = 0;
  friend bool operator==(const EditRules&, const EditRules&) = default;
};

struct StatusPart {
  std::string text;
  int width = 0;  // pixels; -1 = the rest of the bar
  friend bool operator==(const StatusPart&, const StatusPart&) = default;
};

// How a control follows its container when the container grows past its laid-out size: each
// edge moves by that share (0 to 1) of the growth, left and right of the extra width, top and
// bottom of the extra height. All 0: the control stays where it is; left and right 1: it
// moves with the right edge; left 0 and right 1: it takes all the extra width.
struct Stretch {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Stretch&, const Stretch&) = default;
};

// One control of a window as the window is first built.
struct ControlLayout {
  std::string name;
  ControlKind kind = ControlKind::Label;
  std::string parent;  // empty = the window itself
  Geometry geometry;
  // Initial state. text is the caption of buttons, check boxes, group boxes and tab pages.
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  int index = -1;                    // combo: selected item; tab control: current page
  std::vector<std::string> columns;  // report lists
  std::vector<ComboItem> items;      // combo boxes
  EditRules edit;                    // edit boxes
  std::vector<StatusPart> parts;     // status bars
  int maximum = 100;                 // progress bars
  int value = 0;
  int periodMs = 0;  // timers: the period they run with from the start; 0 = stopped
  Stretch stretch;   // how it follows its container when that grows
};

struct WindowLayout {
  std::string name;   // object name of the window
  std::string title;  // caption
  // Outer size (frame included) and the client area inside it; the outer frame is first
  // placed at left, top of the screen.
  Geometry outer;
  int clientWidth = 0;
  int clientHeight = 0;
  bool alwaysOnTop = false;
  // The user may widen, heighten and maximise the window (never below its laid-out size);
  // its controls follow their Stretch. Otherwise the size is fixed.
  bool resizable = false;
  // Containers come before their children.
  std::vector<ControlLayout> controls;

  const ControlLayout* Find(std::string_view control) const;
  // The direct children of a container (a tab control's pages among them), in layout order.
  std::vector<const ControlLayout*> ChildrenOf(std::string_view container) const;
};

// The state a control starts with, as WindowState holds it.
ControlState InitialState(const ControlLayout& control);

// Writes every control's initial state, the window's own state (title as text, enabled) and
// its always-on-top mode into state, replacing what it held for those names.
void FillInitialState(const WindowLayout& layout, WindowState& state);

}  // namespace floravin
