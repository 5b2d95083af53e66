/*
 * Holds the state of a window's controls in a map by name and tells listeners which control has
 * changed. Nearly all reads go through Read, and writes go through Change; each runs a small
 * function on the control's entry while mutex_ is held. That function must not call another method
 * of the class, because std::mutex cannot be locked twice by one thread. When a write reports a
 * change, Change lets go of mutex_, copies the listeners under listenersMutex_ and calls them with
 * neither lock held, so a listener may read or write the state itself. The two locks are never
 * held together, so they have no order to keep.
 */
#include "window/window_state.h"

#include <limits>
#include <utility>

#include "text/text_ops.h"

namespace floravin {

// fn edits the entry and returns whether the listeners should hear of it; false ends the call
// silently. The entry is made before fn runs, so a write that changes nothing still leaves a
// default entry, and Has answers true from then on.
template <typename Fn>
void WindowState::Change(std::string_view name, Fn&& fn) {
  std::string key(name);
  {
    std::lock_guard lock(mutex_);
    // The map's std::less<> compares a string_view with the stored keys directly, so the lookup
    // builds no string.
    auto it = controls_.find(name);
    if (it == controls_.end()) it = controls_.emplace(key, ControlState{}).first;
    if (!fn(it->second)) return;
  }
  // The calls go over a copy, so a listener may subscribe or unsubscribe while it runs without
  // disturbing this loop.
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(listenersMutex_);
    for (auto& [id, l] : listeners_) listeners.push_back(l);
  }
  for (auto& l : listeners) l(key);
}

// The plain auto return type drops references, so callers get a copy and nothing that points into
// the map outlives the lock. An unknown name is read from kEmpty and, unlike in Change, gets no
// entry.
template <typename Fn>
auto WindowState::Read(std::string_view name, Fn&& fn) const {
  static const ControlState kEmpty{};
  std::lock_guard lock(mutex_);
  auto it = controls_.find(name);
  return fn(it == controls_.end() ? kEmpty : it->second);
}

ControlState WindowState::Get(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c; });
}

void WindowState::Look(std::string_view name,
                       const std::function<void(const ControlState&)>& look) const {
  Read(name, [&look](const ControlState& c) { look(c); });
}

bool WindowState::Has(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return controls_.find(name) != controls_.end();
}

// Tells the listeners even when the new state equals the old one. The hold counts live in their
// own maps, so replacing the state leaves them as they were.
void WindowState::Set(std::string_view name, ControlState state) {
  Change(name, [&](ControlState& c) {
    c = std::move(state);
    return true;
  });
}

// Listeners are told of kFocus, not of the control named in its text. Two requests for the same
// control still differ by the count: value 1, then 2.
void WindowState::RequestFocus(std::string_view control) {
  Change(kFocus, [&](ControlState& c) {
    c.text = std::string(control);
    ++c.value;
    return true;
  });
}

std::string WindowState::Text(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.text; });
}

// An equal text is not reported, so a listener that writes back what it has just read does not set
// off another round of calls.
void WindowState::SetText(std::string_view name, std::string text) {
  Change(name, [&](ControlState& c) {
    if (c.text == text) return false;
    c.text = std::move(text);
    return true;
  });
}

bool WindowState::Checked(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.checked; });
}

void WindowState::SetChecked(std::string_view name, bool checked) {
  // std::exchange stores the new value and returns the old one, so the comparison is true only for
  // a real change: from false to true it compares false with true and the listeners run. The other
  // simple setters work the same way.
  Change(name, [&](ControlState& c) { return std::exchange(c.checked, checked) != checked; });
}

bool WindowState::Enabled(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.enabled; });
}

void WindowState::SetEnabled(std::string_view name, bool enabled) {
  Change(name, [&](ControlState& c) { return std::exchange(c.enabled, enabled) != enabled; });
}

bool WindowState::Visible(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.visible; });
}

void WindowState::SetVisible(std::string_view name, bool visible) {
  Change(name, [&](ControlState& c) { return std::exchange(c.visible, visible) != visible; });
}

// Two overlapping HoldShown calls count 0, 1, 2 and only the first shows the control; their ends
// count 1, 0 and only the second hides it. The count maps have no lock of their own: they are
// touched only inside the function given to Change, under mutex_.
void WindowState::CountHold(std::string_view name, std::map<std::string, int, std::less<>>& holds,
                            int step, bool ControlState::*field, bool heldValue) {
  Change(name, [&](ControlState& c) {
    auto it = holds.find(name);
    if (it == holds.end()) it = holds.emplace(std::string(name), 0).first;
    int& holders = it->second;
    // An end without a hold (a programming slip) changes nothing rather than going negative.
    if (step < 0 && holders == 0) return false;
    holders += step;
    // Only the first hold and the end of the last one change the control.
    if (holders != (step > 0 ? 1 : 0)) return false;
    // The last end sets the opposite of heldValue, not the value from before the first hold:
    // visible becomes false, or enabled becomes true.
    const bool wanted = holders > 0 ? heldValue : !heldValue;
    return std::exchange(c.*field, wanted) != wanted;
  });
}

void WindowState::HoldShown(std::string_view name) {
  CountHold(name, shownHolds_, +1, &ControlState::visible, true);
}

void WindowState::EndHoldShown(std::string_view name) {
  CountHold(name, shownHolds_, -1, &ControlState::visible, true);
}

// The held value is false because the field says enabled, so a hold clears it and the last end
// sets it.
void WindowState::HoldDisabled(std::string_view name) {
  CountHold(name, disabledHolds_, +1, &ControlState::enabled, false);
}

void WindowState::EndHoldDisabled(std::string_view name) {
  CountHold(name, disabledHolds_, -1, &ControlState::enabled, false);
}

int WindowState::Index(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.index; });
}

void WindowState::SetIndex(std::string_view name, int index) {
  Change(name, [&](ControlState& c) { return std::exchange(c.index, index) != index; });
}

void WindowState::AddComboItem(std::string_view name, ComboItem item) {
  Change(name, [&](ControlState& c) {
    c.items.push_back(std::move(item));
    return true;
  });
}

std::vector<ComboItem> WindowState::ComboItems(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.items; });
}

int WindowState::RowCount(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return static_cast<int>(c.rows.size()); });
}

std::vector<TableRow> WindowState::Rows(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.rows; });
}

std::string WindowState::Cell(std::string_view name, int row, int column) const {
  return Read(name, [&](const ControlState& c) -> std::string {
    if (row < 0 || row >= static_cast<int>(c.rows.size()) || column < 0) return {};
    const auto& cells = c.rows[static_cast<std::size_t>(row)];
    // Rows may differ in length, so the column is checked against this row's own cells.
    if (column >= static_cast<int>(cells.size())) return {};
    return cells[static_cast<std::size_t>(column)];
  });
}

int WindowState::AppendRow(std::string_view name, TableRow row) {
  int index = -1;
  Change(name, [&](ControlState& c) {
    c.rows.push_back(std::move(row));
    // Taken under the lock, so it is this row's index even when other threads append at the same
    // time. A later DeleteRow of an earlier row shifts it.
    index = static_cast<int>(c.rows.size()) - 1;
    return true;
  });
  return index;
}

void WindowState::SetCell(std::string_view name, int row, int column, std::string text) {
  Change(name, [&](ControlState& c) {
    if (row < 0 || row >= static_cast<int>(c.rows.size()) || column < 0) return false;
    auto& cells = c.rows[static_cast<std::size_t>(row)];
    // The row must exist, but a column past its end widens it with empty cells: writing column 4
    // of a row with 2 cells gives 5 cells, with columns 2 and 3 empty.
    if (column >= static_cast<int>(cells.size())) cells.resize(static_cast<std::size_t>(column) + 1);
    cells[static_cast<std::size_t>(column)] = std::move(text);
    return true;
  });
}

void WindowState::DeleteRow(std::string_view name, int row) {
  Change(name, [&](ControlState& c) {
    if (row < 0 || row >= static_cast<int>(c.rows.size())) return false;
    c.rows.erase(c.rows.begin() + row);
    // Keeps the selection on the same row as the rows below move up: with row 3 selected, deleting
    // row 1 makes it 2, deleting row 3 clears it, and deleting row 5 leaves it.
    if (c.index == row) c.index = -1;
    else if (c.index > row) --c.index;
    return true;
  });
}

void WindowState::ClearRows(std::string_view name) {
  Change(name, [&](ControlState& c) {
    c.rows.clear();
    c.index = -1;
    return true;
  });
}

void WindowState::SetRows(std::string_view name, std::vector<TableRow> rows,
                          bool keepSelection) {
  Change(name, [&](ControlState& c) {
    c.rows = std::move(rows);
    // The rows are already the new ones here. What is kept is the index, not the row's content:
    // index 4 is cleared when only 3 rows came in, while index 2 stays on whatever row is now
    // there.
    if (!keepSelection || c.index >= static_cast<int>(c.rows.size())) c.index = -1;
    return true;
  });
}

// The row is stored without a check against the rows present.
void WindowState::ScrollToRow(std::string_view name, int row) {
  Change(name, [&](ControlState& c) {
    c.scrollRow = row;
    ++c.scrollRequests;
    return true;
  });
}

std::vector<TreeItem> WindowState::TreeItems(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.treeItems; });
}

int WindowState::AppendTreeItem(std::string_view name, TreeItem item) {
  int index = -1;
  Change(name, [&](ControlState& c) {
    c.treeItems.push_back(std::move(item));
    index = static_cast<int>(c.treeItems.size()) - 1;
    return true;
  });
  return index;
}

void WindowState::SetTreeItemText(std::string_view name, int index, std::string text) {
  Change(name, [&](ControlState& c) {
    if (index < 0 || index >= static_cast<int>(c.treeItems.size())) return false;
    c.treeItems[static_cast<std::size_t>(index)].text = std::move(text);
    return true;
  });
}

void WindowState::SetTreeItemExpanded(std::string_view name, int index, bool expanded) {
  Change(name, [&](ControlState& c) {
    if (index < 0 || index >= static_cast<int>(c.treeItems.size())) return false;
    return std::exchange(c.treeItems[static_cast<std::size_t>(index)].expanded, expanded) !=
           expanded;
  });
}

void WindowState::SetTreeItemDimmed(std::string_view name, int index, bool dimmed) {
  Change(name, [&](ControlState& c) {
    if (index < 0 || index >= static_cast<int>(c.treeItems.size())) return false;
    return std::exchange(c.treeItems[static_cast<std::size_t>(index)].dimmed, dimmed) != dimmed;
  });
}

void WindowState::SetTreeItems(std::string_view name, std::vector<TreeItem> items) {
  Change(name, [&](ControlState& c) {
    c.treeItems = std::move(items);
    // An index into the old list could point at an unrelated item of the new one.
    c.index = -1;
    return true;
  });
}

void WindowState::ClearTree(std::string_view name) {
  Change(name, [&](ControlState& c) {
    c.treeItems.clear();
    c.index = -1;
    return true;
  });
}

void WindowState::SetProgressMaximum(std::string_view name, int maximum) {
  Change(name, [&](ControlState& c) { return std::exchange(c.maximum, maximum) != maximum; });
}

// The value is not compared with the maximum; both are stored as given.
void WindowState::SetProgressValue(std::string_view name, int value) {
  Change(name, [&](ControlState& c) { return std::exchange(c.value, value) != value; });
}

std::string WindowState::Picture(std::string_view name) const {
  return Read(name, [](const ControlState& c) { return c.picture; });
}

void WindowState::SetPicture(std::string_view name, std::string bytes) {
  Change(name, [&](ControlState& c) {
    c.picture = std::move(bytes);
    return true;
  });
}

std::string WindowState::Part(std::string_view name, int index) const {
  return Read(name, [&](const ControlState& c) -> std::string {
    if (index < 0 || index >= static_cast<int>(c.parts.size())) return {};
    return c.parts[static_cast<std::size_t>(index)];
  });
}

void WindowState::SetPart(std::string_view name, int index, std::string text) {
  Change(name, [&](ControlState& c) {
    if (index < 0) return false;
    // A part past the end grows the list, and the parts in between are empty.
    if (index >= static_cast<int>(c.parts.size())) c.parts.resize(static_cast<std::size_t>(index) + 1);
    c.parts[static_cast<std::size_t>(index)] = std::move(text);
    return true;
  });
}

// Reading, adding and writing back happen under one lock, so additions from several threads all
// count. A part holding "12" with amount 5 becomes "17", and an empty part counts as 0. A negative
// index changes nothing and returns 0.
std::int64_t WindowState::AddToPart(std::string_view name, int index, std::int64_t amount) {
  std::int64_t result = 0;
  Change(name, [&](ControlState& c) {
    if (index < 0) return false;
    if (index >= static_cast<int>(c.parts.size())) c.parts.resize(static_cast<std::size_t>(index) + 1);
    auto& part = c.parts[static_cast<std::size_t>(index)];
    const std::int64_t old = TextToInt(part);
    // A sum can overflow only when both numbers have the same sign, so the sign of amount tells
    // which end of the range was passed. The built-in leaves the wrapped sum in result, which is
    // why it is replaced.
    if (__builtin_add_overflow(old, amount, &result)) {
      result = amount > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    }
    part = std::to_string(result);
    return true;
  });
  return result;
}

// Ids count up from 1 and are not reused, and the map is ordered by id, so listeners run in the
// order they subscribed.
int WindowState::Subscribe(Listener listener) {
  std::lock_guard lock(listenersMutex_);
  const int id = nextListenerId_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

// An unknown id is ignored. A Change that copied the listeners before this call may still run the
// removed one once, so what it captures must live that long.
void WindowState::Unsubscribe(int id) {
  std::lock_guard lock(listenersMutex_);
  listeners_.erase(id);
}

}  // namespace floravin
