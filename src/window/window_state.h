#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "window/control_catalogue.h"

namespace floravin {

struct ComboItem {
  std::string text;
  std::int64_t value = 0;
  friend bool operator==(const ComboItem&, const ComboItem&) = default;
};

// An item of a two-level tree list: a top-level item has parent -1. The value is a whole
// number of any size the game uses (account numbers beyond 2^31 included). An expanded item
// shows its children; the window writes the user's expanding and collapsing back here. A
// dimmed item is drawn in the disabled text colour (a friend the program leaves alone).
struct TreeItem {
  std::string text;
  std::int64_t value = 0;
  int parent = -1;
  bool expanded = false;
  bool dimmed = false;
  friend bool operator==(const TreeItem&, const TreeItem&) = default;
};

using TableRow = std::vector<std::string>;

// Everything one control shows. A control uses the fields that fit its kind: a label or
// edit box its text, a check box checked, a combo items and index, a report list rows and
// index (the selected row), a tree list treeItems and index (the selected item), a tab
// control index (the current page), a progress bar maximum and value, a picture box its
// image bytes, a status bar its parts.
struct ControlState {
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  int index = -1;
  std::vector<ComboItem> items;
  std::vector<TableRow> rows;
  std::vector<TreeItem> treeItems;
  int maximum = 100;
  int value = 0;
  std::string picture;
  std::vector<std::string> parts;
  // A report list's last request to scroll a row into view: the row, and the number of
  // requests so far (each request is new, also for the row of the last one).
  int scrollRow = -1;
  int scrollRequests = 0;
};

// A window's data, held by the core. Operations on any thread read and write it; the window
// listens and redraws the named control on the GUI thread. Every call is atomic; reading an
// unknown name gives a default state.
//
// The core names a control by its catalogue id (window/control_catalogue.h): the overloads
// taking a ControlId at the end of the class. The name-taking ones are for the Qt layer, which
// maps widgets' object names to states, and for the window's own entries below (kWindow,
// kFocus, kAlwaysOnTop). Both reach the same state: an id's state is its name's.
class WindowState {
 public:
  // Name used for the enabled and visible state of the window itself.
  static constexpr std::string_view kWindow = "窗口";
  // Name of the focus request: its text names the control that should take the input focus,
  // its value counts the requests (see RequestFocus).
  static constexpr std::string_view kFocus = "焦点";
  // Name of the window's always-on-top mode: its checked state.
  static constexpr std::string_view kAlwaysOnTop = "窗口_总在最前";

  using Listener = std::function<void(const std::string& control)>;

  ControlState Get(std::string_view name) const;
  // Whether the control has ever been written (a window keeps the state it was built with
  // for controls the core has not touched).
  bool Has(std::string_view name) const;
  // Replaces the whole state of a control (used to fill in a window's initial state).
  void Set(std::string_view name, ControlState state);

  // Texts of labels and edit boxes.
  std::string Text(std::string_view name) const;
  void SetText(std::string_view name, std::string text);

  bool Checked(std::string_view name) const;
  void SetChecked(std::string_view name, bool checked);

  bool Enabled(std::string_view name) const;
  void SetEnabled(std::string_view name, bool enabled);
  bool Visible(std::string_view name) const;
  void SetVisible(std::string_view name, bool visible);

  // Holds on a shared busy display, taken by work on several lanes at once (a sweep, the own
  // garden's refresh, a friend chosen by hand): HoldShown keeps a control shown (the busy
  // strip), HoldDisabled keeps one disabled (kWindow: the window locked). The first hold makes
  // the change and the end of the last one undoes it, however the holds overlap. Prefer the
  // scoped BusyHold (window/busy_hold.h) to pairing these by hand.
  void HoldShown(std::string_view name);
  void EndHoldShown(std::string_view name);
  void HoldDisabled(std::string_view name);
  void EndHoldDisabled(std::string_view name);

  // Combo boxes, tab controls, and the selection of lists and trees.
  int Index(std::string_view name) const;
  void SetIndex(std::string_view name, int index);
  void AddComboItem(std::string_view name, ComboItem item);
  std::vector<ComboItem> ComboItems(std::string_view name) const;

  // Report lists. Cells outside the table read as empty text; writes outside it are ignored.
  int RowCount(std::string_view name) const;
  std::vector<TableRow> Rows(std::string_view name) const;
  std::string Cell(std::string_view name, int row, int column) const;
  int AppendRow(std::string_view name, TableRow row);
  void SetCell(std::string_view name, int row, int column, std::string text);
  void DeleteRow(std::string_view name, int row);
  void ClearRows(std::string_view name);
  // Replaces all rows in one step (a view rewritten from its record). The selected row stays
  // selected while it is still inside the new rows when keepSelection, else none is.
  void SetRows(std::string_view name, std::vector<TableRow> rows, bool keepSelection);
  // Asks the window to scroll the report list so that row is in view.
  void ScrollToRow(std::string_view name, int row);

  // Tree lists.
  std::vector<TreeItem> TreeItems(std::string_view name) const;
  int AppendTreeItem(std::string_view name, TreeItem item);
  void SetTreeItemText(std::string_view name, int index, std::string text);
  void SetTreeItemExpanded(std::string_view name, int index, bool expanded);
  void SetTreeItemDimmed(std::string_view name, int index, bool dimmed);
  void ClearTree(std::string_view name);
  // Replaces all items in one step; nothing is selected afterwards.
  void SetTreeItems(std::string_view name, std::vector<TreeItem> items);

  // Progress bars.
  void SetProgressMaximum(std::string_view name, int maximum);
  void SetProgressValue(std::string_view name, int value);

  // Picture boxes: the image bytes as received.
  std::string Picture(std::string_view name) const;
  void SetPicture(std::string_view name, std::string bytes);

  // Status bars: parts by index.
  std::string Part(std::string_view name, int index) const;
  void SetPart(std::string_view name, int index, std::string text);
  // Adds amount to the whole number held in a part, in one step; returns the new value. A sum
  // past the range of int64 is held at the range's end.
  std::int64_t AddToPart(std::string_view name, int index, std::int64_t amount);

  // Asks the window to give the input focus to the control; every call is a new request,
  // also for the control that had the last one.
  void RequestFocus(std::string_view control);

  // Lets look read a control's state in place, under the state's lock, instead of copying
  // all of it (a window comparing a long list with what it shows). look must not call back
  // into the state.
  void Look(std::string_view name, const std::function<void(const ControlState&)>& look) const;

  // The same, by catalogue id.
  ControlState Get(ControlId c) const { return Get(c.Name()); }
  bool Has(ControlId c) const { return Has(c.Name()); }
  void Set(ControlId c, ControlState state) { Set(c.Name(), std::move(state)); }
  std::string Text(ControlId c) const { return Text(c.Name()); }
  void SetText(ControlId c, std::string text) { SetText(c.Name(), std::move(text)); }
  bool Checked(ControlId c) const { return Checked(c.Name()); }
  void SetChecked(ControlId c, bool checked) { SetChecked(c.Name(), checked); }
  bool Enabled(ControlId c) const { return Enabled(c.Name()); }
  void SetEnabled(ControlId c, bool enabled) { SetEnabled(c.Name(), enabled); }
  bool Visible(ControlId c) const { return Visible(c.Name()); }
  void SetVisible(ControlId c, bool visible) { SetVisible(c.Name(), visible); }
  void HoldShown(ControlId c) { HoldShown(c.Name()); }
  void EndHoldShown(ControlId c) { EndHoldShown(c.Name()); }
  int Index(ControlId c) const { return Index(c.Name()); }
  void SetIndex(ControlId c, int index) { SetIndex(c.Name(), index); }
  void AddComboItem(ControlId c, ComboItem item) { AddComboItem(c.Name(), std::move(item)); }
  std::vector<ComboItem> ComboItems(ControlId c) const { return ComboItems(c.Name()); }
  int RowCount(ControlId c) const { return RowCount(c.Name()); }
  std::vector<TableRow> Rows(ControlId c) const { return Rows(c.Name()); }
  std::string Cell(ControlId c, int row, int column) const { return Cell(c.Name(), row, column); }
  int AppendRow(ControlId c, TableRow row) { return AppendRow(c.Name(), std::move(row)); }
  void SetCell(ControlId c, int row, int column, std::string text) {
    SetCell(c.Name(), row, column, std::move(text));
  }
  void DeleteRow(ControlId c, int row) { DeleteRow(c.Name(), row); }
  void ClearRows(ControlId c) { ClearRows(c.Name()); }
  void SetRows(ControlId c, std::vector<TableRow> rows, bool keepSelection) {
    SetRows(c.Name(), std::move(rows), keepSelection);
  }
  void ScrollToRow(ControlId c, int row) { ScrollToRow(c.Name(), row); }
  std::vector<TreeItem> TreeItems(ControlId c) const { return TreeItems(c.Name()); }
  int AppendTreeItem(ControlId c, TreeItem item) {
    return AppendTreeItem(c.Name(), std::move(item));
  }
  void SetTreeItemText(ControlId c, int index, std::string text) {
    SetTreeItemText(c.Name(), index, std::move(text));
  }
  void SetTreeItemExpanded(ControlId c, int index, bool expanded) {
    SetTreeItemExpanded(c.Name(), index, expanded);
  }
  void SetTreeItemDimmed(ControlId c, int index, bool dimmed) {
    SetTreeItemDimmed(c.Name(), index, dimmed);
  }
  void ClearTree(ControlId c) { ClearTree(c.Name()); }
  void SetTreeItems(ControlId c, std::vector<TreeItem> items) {
    SetTreeItems(c.Name(), std::move(items));
  }
  void SetProgressMaximum(ControlId c, int maximum) { SetProgressMaximum(c.Name(), maximum); }
  void SetProgressValue(ControlId c, int value) { SetProgressValue(c.Name(), value); }
  std::string Picture(ControlId c) const { return Picture(c.Name()); }
  void SetPicture(ControlId c, std::string bytes) { SetPicture(c.Name(), std::move(bytes)); }
  std::string Part(ControlId c, int index) const { return Part(c.Name(), index); }
  void SetPart(ControlId c, int index, std::string text) {
    SetPart(c.Name(), index, std::move(text));
  }
  std::int64_t AddToPart(ControlId c, int index, std::int64_t amount) {
    return AddToPart(c.Name(), index, amount);
  }
  void RequestFocus(ControlId c) { RequestFocus(c.Name()); }
  void Look(ControlId c, const std::function<void(const ControlState&)>& look) const {
    Look(c.Name(), look);
  }

  // Listeners run after the change, outside the lock, on the thread that made it.
  int Subscribe(Listener listener);
  void Unsubscribe(int id);

 private:
  template <typename Fn>
  void Change(std::string_view name, Fn&& fn);
  template <typename Fn>
  auto Read(std::string_view name, Fn&& fn) const;

  // Counts the holds on one control; the change of its state happens under the same lock as
  // the count, so overlapping holds on different threads cannot undo each other.
  void CountHold(std::string_view name, std::map<std::string, int, std::less<>>& holds, int step,
                 bool ControlState::*field, bool heldValue);

  mutable std::mutex mutex_;
  std::map<std::string, ControlState, std::less<>> controls_;
  std::map<std::string, int, std::less<>> shownHolds_;
  std::map<std::string, int, std::less<>> disabledHolds_;
  std::mutex listenersMutex_;
  std::map<int, Listener> listeners_;
  int nextListenerId_ = 1;
};

}  // namespace floravin
