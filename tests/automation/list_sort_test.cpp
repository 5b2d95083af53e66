/*
 * Checks sorting at two levels. SortedOrder turns a list of keys into a list of original indexes,
 * and SortListByColumn applies such an order to the rows of a window list, keeping the selection
 * on the same row. The order is stable when ascending, so equal keys stay as they stood.
 * SortKindFromNumber, which maps a plain number to a sort kind, is checked at the edges of its
 * range.
 */
#include "automation/list_sort.h"
#include "window/window_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace floravin {
namespace {

using Texts = std::vector<std::string>;

// Looks each returned index up in the original keys, so the cases can be written as sorted text
// instead of positions.
Texts Sorted(const Texts& keys, SortKind kind, bool caseSensitive = true, bool ascending = true) {
  Texts out;
  for (std::size_t index : SortedOrder(keys, kind, caseSensitive, ascending)) out.push_back(keys[index]);
  return out;
}

TEST(SortedOrder, SortsByTheKindOfTheColumn) {
  const struct {
    const char* what;
    Texts keys;
    SortKind kind;
    bool caseSensitive;
    bool ascending;
    Texts sorted;
  } cases[] = {
      {"numbers", {"30", "5", "-2", "100"}, SortKind::kNumber, true, true, {"-2", "5", "30", "100"}},
      {"the same as text", {"30", "5", "-2", "100"}, SortKind::kText, true, true, {"-2", "100", "30", "5"}},
      {"numbers, largest first", {"30", "5", "-2", "100"}, SortKind::kNumber, true, false,
       {"100", "30", "5", "-2"}},
      {"blanks around a key are ignored; no number counts as 0",
       {" 7 ", "abc", "-1", "3.5", "0"}, SortKind::kNumber, true, true, {"-1", "abc", "0", "3.5", " 7 "}},
      {"fractions within 0.0000001 count as equal and keep their order",
       {"1.00000001", "1", "0.5"}, SortKind::kNumber, true, true, {"0.5", "1.00000001", "1"}},
      {"text, letter case counts", {"b", "B", "a", "A"}, SortKind::kText, true, true, {"A", "B", "a", "b"}},
      {"text, letter case ignored (equal keys keep their order)", {"b", "B", "a", "A"},
       SortKind::kText, false, true, {"a", "A", "b", "B"}},
      {"date-times", {"2024-05-01 08:00:00", "2024-04-30 23:59:59", "2024-05-01 07:59:59"},
       SortKind::kDateTime, true, true,
       {"2024-04-30 23:59:59", "2024-05-01 07:59:59", "2024-05-01 08:00:00"}},
      {"booleans: every 假 at the end, order kept", {"假", "真", "假", "是", ""}, SortKind::kBoolean,
       true, true, {"真", "是", "", "假", "假"}},
      {"nothing to sort", {}, SortKind::kNumber, true, true, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(c.keys, c.kind, c.caseSensitive, c.ascending), c.sorted) << c.what;
}

// Rows with equal keys keep the order they had, also when one equals the first row placed
// (an equal key goes after it, not before).
TEST(SortedOrder, EqualKeysKeepTheirOrder) {
  // The result lists old positions: 3 holds the "1", then 0, 2 and 4 hold the fives and 1 and 5
  // the sevens. For 5, 7, 5 the ascending order is 0, 2, 1, so descending gives 1, 2, 0 and the
  // equal fives come out in reverse.
  EXPECT_EQ(SortedOrder({"5", "7", "5", "1", "5", "7"}, SortKind::kNumber),
            (std::vector<std::size_t>{3, 0, 2, 4, 1, 5}));
  // Reversed as a whole for descending order.
  EXPECT_EQ(SortedOrder({"5", "7", "5"}, SortKind::kNumber, true, false),
            (std::vector<std::size_t>{1, 2, 0}));
}

TEST(SortKindFromNumber, AKindOutsideZeroToThreeIsText) {
  EXPECT_EQ(SortKindFromNumber(0), SortKind::kNumber);
  EXPECT_EQ(SortKindFromNumber(2), SortKind::kDateTime);
  EXPECT_EQ(SortKindFromNumber(3), SortKind::kBoolean);
  // 4 and -1 lie just outside the range on either side, so both ends of the fallback are covered.
  EXPECT_EQ(SortKindFromNumber(4), SortKind::kText);
  EXPECT_EQ(SortKindFromNumber(-1), SortKind::kText);
}

TEST(SortListByColumn, CarriesWholeRowsAndKeepsTheSelectedRowInView) {
  WindowState window;
  window.SetRows("列表", {{"a", "30"}, {"b", "5"}, {"c", "-2"}, {"d", "100"}}, false);
  window.SetIndex("列表", 1);  // "b"
  // Taken as a baseline, so only the scroll requests made by the sorts below are counted.
  const int requests = window.Get("列表").scrollRequests;

  SortListByColumn(window, "列表", 1, SortKind::kNumber);
  EXPECT_EQ(window.Rows("列表"), (std::vector<TableRow>{{"c", "-2"}, {"b", "5"}, {"a", "30"}, {"d", "100"}}));
  // Row "b" lands on index 1 again, yet this sort still asks for a scroll; it is one of the two
  // counted further down.
  EXPECT_EQ(window.Index("列表"), 1);

  // As text, "100" comes before "30" and "5" goes last because characters are compared from the
  // left, which moves the selected "b" to index 3.
  SortListByColumn(window, "列表", 1, SortKind::kText);
  EXPECT_EQ(window.Rows("列表"), (std::vector<TableRow>{{"c", "-2"}, {"d", "100"}, {"a", "30"}, {"b", "5"}}));
  EXPECT_EQ(window.Index("列表"), 3);
  EXPECT_EQ(window.Get("列表").scrollRow, 3);
  EXPECT_EQ(window.Get("列表").scrollRequests, requests + 2);

  // No selected row: none afterwards, and no scrolling.
  window.SetIndex("列表", -1);
  SortListByColumn(window, "列表", 0, SortKind::kText, true, false);
  EXPECT_EQ(window.Rows("列表"), (std::vector<TableRow>{{"d", "100"}, {"c", "-2"}, {"b", "5"}, {"a", "30"}}));
  EXPECT_EQ(window.Index("列表"), -1);
  EXPECT_EQ(window.Get("列表").scrollRequests, requests + 2);
}

}  // namespace
}  // namespace floravin
