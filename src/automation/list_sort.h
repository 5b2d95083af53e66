#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "window/window_state.h"

// Sorting a report list by the texts of one of its columns.
namespace floravin {

// How a column's texts compare. A number outside 0 to 3 is taken as kText.
enum class SortKind {
  kNumber = 0,    // the text's numeric value (0 for a text without a number)
  kText = 1,      // byte order, optionally without regard to ASCII letter case
  kDateTime = 2,  // "YYYY-MM-DD HH:MM:SS" (a text that is no date-time counts as the earliest)
  kBoolean = 3,   // every text other than "假" first, the "假" rows last
};
SortKind SortKindFromNumber(int kind);

// The new order of rows whose sort keys are keys (blanks at both ends are ignored): each
// row, taken in list order, is placed by bisection among the rows placed before it, after
// every row whose key is equal or smaller, so rows with equal keys keep their order. Numbers
// and date-times within 0.0000001 of each other count as equal. With ascending false the
// whole order is reversed. Returns the old index of each row in its new place.
std::vector<std::size_t> SortedOrder(const std::vector<std::string>& keys, SortKind kind,
                                     bool caseSensitive = true, bool ascending = true);

// Sorts the rows of a report list of the window by column (SortedOrder of its cells), every
// cell carried along; the selected row stays selected in its new place and is scrolled into
// view. Returns the milliseconds the sort took. For a list that is a view of a record, sort
// the record instead (the view would be written over).
int SortListByColumn(WindowState& window, std::string_view list, int column, SortKind kind,
                     bool caseSensitive = true, bool ascending = true);

}  // namespace floravin
