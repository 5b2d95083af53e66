#pragma once

#include <QWidget>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "window/control_layout.h"

namespace floravin {

// The widgets of a built window by control name (the names are also their object names).
using ControlWidgets = std::map<std::string, QWidget*, std::less<>>;

// Builds the controls of layout inside window with absolute geometry, and sets up the window
// itself (object name, title, client size, first position, always-on-top, program font).
// Each widget is tagged with its ControlKind. Controls without a widget (timers, script
// hosts) are left out.
//
// Widgets per kind: PictureBox for picture boxes, TabControl with plain QWidget pages,
// QGroupBox, QFrame for panels, QLabel, QLineEdit (single-line edit boxes), UpDownBox (edit
// boxes with arrows), QPlainTextEdit (multi-line edit boxes), QPushButton, QCheckBox,
// QComboBox (item values as item data), QTreeWidget for report lists (a header of columns,
// no tree decoration) and for tree lists (no header), QProgressBar, StatusBar.
//
// Labels and check boxes lower than a line of the program font grow evenly up and down so
// their text is never cut; arrows of an up-down box are added to the right of its width.
ControlWidgets BuildWindow(const WindowLayout& layout, QWidget* window);

// The ControlKind a widget was built for; none for widgets that are not controls.
std::optional<ControlKind> KindOf(const QWidget* widget);

}  // namespace floravin
