/*
 * Checks how the program list is ordered: comparing cell texts, choosing a sort column, sorting
 * rows, dragging a row and finally rewriting the slots. A row order is a list of slot numbers, one
 * for each row, and sorting or dragging changes that list while the records stay put.
 * ApplyRowOrder is the step that moves the records, so that slot i then holds what row i showed.
 */
#include "library/ProgramOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace ws {
namespace {

class ProgramOrderTest : public ::testing::Test {
 protected:
  std::vector<AStation> slots = std::vector<AStation>(kProgramCount);
  // The span has a fixed extent, so the vector must hold exactly kProgramCount records; no test
  // may resize it.
  std::span<AStation, kProgramCount> Slots() { return std::span<AStation, kProgramCount>(slots.data(), kProgramCount); }
  // Turns the first n rows into program numbers by adding 100 to the slot; n may not exceed the
  // number of rows.
  std::vector<int> FirstPrograms(const RowOrder& order, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(order[static_cast<std::size_t>(i)] + 100);
    return out;
  }
};

TEST(CompareRowTexts, CaseInsensitiveLettersOthersByCodeShorterFirst) {
  struct Case { const char* a; const char* b; int sign; };
  const Case cases[] = {
      {"pad", "PAD", 0},  {"Pwws", "pwws", 0}, {"a", "B", -1}, {"B", "a", 1},
      {"Pad", "Pad 2", -1}, {"", "1", -1},     {"_", "a", 1},   // '_' (0x5F) > 'A' (0x41)
      {"100", "499", -1}, {"Zed", "zed", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const int r = CompareRowTexts(c.a, c.b);
    // Reduces the result to -1, 0 or 1, since a comparison promises just its sign and not its
    // size.
    EXPECT_EQ((r > 0) - (r < 0), c.sign);
  }
}

TEST(ClickColumn, SameColumnFlipsNewColumnAscends) {
  SortState s;
  ClickColumn(s, 0);
  EXPECT_FALSE(s.ascending);  // first click on "N" sorts descending
  ClickColumn(s, 0);
  EXPECT_TRUE(s.ascending);
  // Column 1 is new on the first click and so ascends; the second click flips it to descending.
  ClickColumn(s, 1);
  ClickColumn(s, 1);
  EXPECT_FALSE(s.ascending);
  ClickColumn(s, 2);  // a new column always starts ascending
  EXPECT_TRUE(s.ascending);
  EXPECT_EQ(s.column, 2);
}

TEST_F(ProgramOrderTest, SortOnNumberDescendingThenAscending) {
  RowOrder order = SlotOrder();
  SortState s;
  ClickColumn(s, ColN);
  SortRows(order, Slots(), s);
  EXPECT_EQ(FirstPrograms(order, 3), (std::vector<int>{499, 498, 497}));
  ClickColumn(s, ColN);
  SortRows(order, Slots(), s);
  EXPECT_EQ(FirstPrograms(order, 3), (std::vector<int>{100, 101, 102}));
}

TEST_F(ProgramOrderTest, ModeSortKeepsPolyAndPolySnvsTogether) {
  // Slot 3 poly/saw saw saw, slot 1 poly snvs/saw saw saw, slot 2 mono: "PWWW" == "pwww".
  slots[3].params[0] = 2 << 3;
  slots[1].params[0] = 3 << 3;
  // 0x2A is binary 10 10 10, so each of the three two-bit fields holds 2, shown as "w". The rows
  // read "Pwww" and "pwww", which differ in case alone and therefore compare equal.
  slots[3].params[5] = slots[1].params[5] = 0x2A;
  slots[2].params[0] = 0;
  RowOrder order = SlotOrder();
  SortState s;
  ClickColumn(s, ColMode);
  SortRows(order, Slots(), s);
  // All-zero slots read "MSSS" and come first; the two poly rows follow, adjacent, in slot order.
  EXPECT_EQ(order[398], 1);
  // Equal texts keep their slot order, which puts slot 1 ahead of slot 3. The other 398 rows fill
  // rows 0 to 397.
  EXPECT_EQ(order[399], 3);
}

TEST_F(ProgramOrderTest, EmptyPortamentoSortsBeforeDigits) {
  // Every other slot has 0 here and shows an empty text, so these two have to end up last, with
  // "1" before "8".
  slots[0].params[3] = 127;  // "8"
  slots[5].params[3] = 1;    // "1"
  RowOrder order = SlotOrder();
  SortState s;
  ClickColumn(s, ColPorta);
  SortRows(order, Slots(), s);
  EXPECT_EQ(order[398], 5);
  EXPECT_EQ(order[399], 0);
}

TEST_F(ProgramOrderTest, DragRow120OntoRow105ThenUpdateSorting) {
  for (int i = 0; i < kProgramCount; ++i) slots[static_cast<std::size_t>(i)].params[1] = static_cast<Byte>(i % 128);
  // The parameter byte repeats after 128 slots; the category makes each record unique, so a record
  // in the wrong slot cannot pass for the right one.
  for (int i = 0; i < kProgramCount; ++i) slots[static_cast<std::size_t>(i)].category = i;
  const std::vector<AStation> before = slots;
  RowOrder order = SlotOrder();
  EXPECT_EQ(MoveRow(order, 20, 5), 5);
  EXPECT_EQ(order[5], 20);  // the sixth row, still the slot of program 120
  EXPECT_EQ(order[6], 5);
  ApplyRowOrder(Slots(), order);
  EXPECT_EQ(slots[5], before[20]);  // program 105 is the old 120
  // The rows between target and source move down by one: for p = 105, slot 6 holds the old slot 5,
  // and for p = 119, slot 20 holds the old slot 19.
  for (int p = 105; p < 120; ++p) EXPECT_EQ(slots[static_cast<std::size_t>(p - 99)], before[static_cast<std::size_t>(p - 100)]);
  for (int s = 21; s < kProgramCount; ++s) EXPECT_EQ(slots[static_cast<std::size_t>(s)], before[static_cast<std::size_t>(s)]);
}

TEST_F(ProgramOrderTest, MovesThatChangeNothingAndMovesDown) {
  struct Case { int from; int target; int landsAt; };
  // A row lands in front of its target. Moving 7 onto 10 ends at 9, because taking row 7 out first
  // shifts the target up by one, and moving 7 onto 8 changes nothing for the same reason. Targets
  // -1 and 400 lie outside the rows and mean the end, row 399.
  const Case cases[] = {{7, 7, 7}, {7, 8, 7}, {7, 10, 9}, {7, -1, 399}, {0, 400, 399}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.target));
    RowOrder order = SlotOrder();
    EXPECT_EQ(MoveRow(order, c.from, c.target), c.landsAt);
    EXPECT_EQ(order[static_cast<std::size_t>(c.landsAt)], c.from);
    std::array<bool, kProgramCount> seen{};
    for (int slot : order) seen[static_cast<std::size_t>(slot)] = true;
    for (bool b : seen) EXPECT_TRUE(b);  // still a permutation
  }
}

TEST_F(ProgramOrderTest, UpdateSortingInSlotOrderChangesNothing) {
  slots[9].category = 4;
  const std::vector<AStation> before = slots;
  ApplyRowOrder(Slots(), SlotOrder());
  EXPECT_EQ(slots, before);
}

}  // namespace
}  // namespace ws
