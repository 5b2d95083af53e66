/*
 * Reads numbers from edit box texts, and the value or text of a combo box's chosen item, out of a
 * WindowState.
 */
#include "window/options.h"

#include <utility>
#include <vector>

#include "base/checked_numbers.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

// The chosen item of a combo box's state, or null.
const ComboItem* Chosen(const ControlState& combo) {
  // With 3 items, only indexes 0 to 2 pass; -1 and an empty list give null.
  if (combo.index < 0 || combo.index >= static_cast<int>(combo.items.size())) return nullptr;
  return &combo.items[static_cast<std::size_t>(combo.index)];
}

}  // namespace

std::int64_t WholeNumber(const WindowState& window, ControlId edit) {
  return TextToInt(window.Text(edit));
}

AccountNumberText AccountNumberIn(const WindowState& window, ControlId edit) {
  return AccountNumberOf(window.Text(edit));
}

AccountNumberText AccountNumberOf(std::string text) {
  // The check must come before the move, which may leave text empty.
  auto number = CheckedAccountNumber(text);
  return {std::move(text), number};
}

std::int64_t ChosenValue(const WindowState& window, ControlId combo) {
  std::int64_t value = 0;
  // The value is copied out within the callback, as the item pointer refers into its state.
  // Without a valid choice the result is 0, the same as for an item whose value is 0.
  window.Look(combo, [&value](const ControlState& state) {
    if (const ComboItem* item = Chosen(state)) value = item->value;
  });
  return value;
}

std::string ChosenText(const WindowState& window, ControlId combo) {
  std::string text;
  window.Look(combo, [&text](const ControlState& state) {
    if (const ComboItem* item = Chosen(state)) text = item->text;
  });
  return text;
}

}  // namespace floravin
