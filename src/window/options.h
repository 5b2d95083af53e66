#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "window/control_catalogue.h"
#include "window/window_state.h"

// The options of the windows (check boxes, intervals, targets, plant choices) read as values of
// their type, live at the moment of use: each call reads the control's state as it is now, so
// an option the user changes counts from its next use. A check box is read with
// WindowState::Checked.
//
//   TimerIntervalMs(WholeNumber(window, kFriendIntervalEdit));
//   if (const auto to = AccountNumberIn(window, kWaterTargetEdit); to.number) ...
namespace floravin {

// An edit box's text as a whole number: leading blanks skipped, an optional sign, then digits
// up to the first other character; a text without a number ("", "abc") reads as 0, "12ab" as 12
// (text/text_ops.h TextToInt).
std::int64_t WholeNumber(const WindowState& window, ControlId edit);

// An edit box's text as an account number, with the text it was read from (a refusal's log
// line quotes it as typed).
struct AccountNumberText {
  std::string text;
  // 1 to 2^63 - 1 (base/checked_numbers.h CheckedAccountNumber); none when the text is not one.
  std::optional<std::int64_t> number;
};
AccountNumberText AccountNumberIn(const WindowState& window, ControlId edit);
// The same for a text from elsewhere.
AccountNumberText AccountNumberOf(std::string text);

// A combo box's chosen item: its value, or 0 when none is chosen (or the index is past its items).
std::int64_t ChosenValue(const WindowState& window, ControlId combo);
// Its text, or "" when none is chosen.
std::string ChosenText(const WindowState& window, ControlId combo);

}  // namespace floravin
