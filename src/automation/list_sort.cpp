/*
 * Sorts a list's rows by one column without moving any row until the order is known.
 * SortListByColumn collects one text per row, SortedOrder turns each into a Key through KeyOrder
 * and places row indexes by comparing those keys, and the rows are then rebuilt in that index
 * order. Parsing and lowercasing happen once per row, so comparisons touch only prepared keys.
 */
#include "automation/list_sort.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "garden/game_date_time.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

constexpr double kEqualWithin = 0.0000001;

// The leading number of a text: an optional sign, digits, an optional fraction and exponent;
// 0 when the text does not begin with one.
double NumberValue(std::string_view text) {
  // from_chars reads a leading minus but rejects a plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Overflowing numbers and spellings such as "inf" or "nan" count as 0 too; a NaN would break the
  // ordering.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return value;
}

double DateTimeValue(std::string_view text) {
  const std::optional<std::int64_t> seconds = ParseGameDateTime(text);
  return seconds ? static_cast<double>(*seconds) : 0;
}

// A key, made once per row, and whether one key sorts before another.
struct Key {
  double number = 0;
  std::string text;
};

class KeyOrder {
 public:
  KeyOrder(SortKind kind, bool caseSensitive) : kind_(kind), caseSensitive_(caseSensitive) {}

  Key Make(std::string_view raw) const {
    const std::string_view trimmed = TrimBlanks(raw);
    Key key;
    switch (kind_) {
      case SortKind::kNumber:
        key.number = NumberValue(trimmed);
        break;
      case SortKind::kDateTime:
        key.number = DateTimeValue(trimmed);
        break;
      case SortKind::kBoolean:
        key.number = trimmed == "假" ? 1 : 0;
        break;
      case SortKind::kText:
        key.text = caseSensitive_ ? std::string(trimmed) : ToLowerAscii(trimmed);
        break;
    }
    return key;
  }

  bool Less(const Key& a, const Key& b) const {
    switch (kind_) {
      case SortKind::kNumber:
      case SortKind::kDateTime:
        // Smaller only by more than the tolerance: 1.0 and 1.00000005 are equal, so neither sorts
        // before the other.
        return a.number < b.number - kEqualWithin;
      case SortKind::kBoolean:
        return a.number < b.number;
      case SortKind::kText:
        break;
    }
    return a.text < b.text;
  }

 private:
  SortKind kind_;
  bool caseSensitive_;
};

}  // namespace

SortKind SortKindFromNumber(int kind) {
  if (kind < 0 || kind > 3) return SortKind::kText;
  return static_cast<SortKind>(kind);
}

std::vector<std::size_t> SortedOrder(const std::vector<std::string>& keys, SortKind kind,
                                     bool caseSensitive, bool ascending) {
  const KeyOrder order(kind, caseSensitive);
  std::vector<Key> made;
  made.reserve(keys.size());
  for (const std::string& key : keys) made.push_back(order.Make(key));

  std::vector<std::size_t> placed;
  placed.reserve(keys.size());
  // Keys 5, 1, 3, 1 give [0], then [1,0], then [1,2,0] by bisection; the last 1 is not below the
  // front, so bisection puts it after its equal: [1,3,2,0].
  for (std::size_t row = 0; row < made.size(); ++row) {
    const Key& key = made[row];
    // The common cases first: at the end, or (strictly smaller) at the front.
    if (placed.empty() || !order.Less(key, made[placed.back()])) {
      placed.push_back(row);
      continue;
    }
    if (order.Less(key, made[placed.front()])) {
      placed.insert(placed.begin(), row);
      continue;
    }
    // Bisection: the first placed row whose key is greater than this one.
    std::size_t low = 0;
    std::size_t high = placed.size();
    // Places below low hold keys not greater than this one, places from high on hold greater ones.
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (order.Less(key, made[placed[middle]])) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    placed.insert(placed.begin() + static_cast<std::ptrdiff_t>(low), row);
  }
  // Reversal also turns equal rows around: [1,3,2,0] becomes [0,2,3,1], with row 3 now before row
  // 1.
  if (!ascending) std::reverse(placed.begin(), placed.end());
  return placed;
}

int SortListByColumn(WindowState& window, std::string_view list, int column, SortKind kind,
                     bool caseSensitive, bool ascending) {
  const auto started = std::chrono::steady_clock::now();
  const ControlState state = window.Get(list);
  std::vector<std::string> keys;
  keys.reserve(state.rows.size());
  for (const TableRow& row : state.rows) {
    // A row too short for the column sorts as an empty text, which is 0 for numbers; with a
    // negative column all keys are equal and an ascending sort keeps the rows' order.
    const bool inside = column >= 0 && static_cast<std::size_t>(column) < row.size();
    keys.push_back(inside ? row[static_cast<std::size_t>(column)] : std::string());
  }
  const std::vector<std::size_t> order = SortedOrder(keys, kind, caseSensitive, ascending);

  std::vector<TableRow> rows;
  rows.reserve(order.size());
  int selected = -1;
  for (std::size_t place = 0; place < order.size(); ++place) {
    // order[place] is an old index, so a match gives the selected row's new place; with no match
    // selected stays -1 and the selection is not set again.
    if (static_cast<int>(order[place]) == state.index) selected = static_cast<int>(place);
    rows.push_back(state.rows[order[place]]);
  }
  window.SetRows(list, std::move(rows), false);
  if (selected >= 0) {
    window.SetIndex(list, selected);
    window.ScrollToRow(list, selected);
  }
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count());
}

}  // namespace floravin
