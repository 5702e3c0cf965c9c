#pragma once
// The order of the program list's rows. Row i shows the slot order[i]; sorting and dragging
// change only this order, and "Update Sorting" writes it into PC memory.

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "library/ProgramRow.h"
#include "model/AStation.h"

namespace ws {

using RowOrder = std::array<int, kProgramCount>;  // row -> slot

// Rows in slot order: row i shows slot i.
RowOrder SlotOrder();

// The text a row shows in a column; "N" is the program number of the row's slot.
std::string ColumnText(const AStation& record, int slot, int column);

// Case-insensitive comparison of two texts: a-z count as A-Z, every other character compares
// by its code, and a text that is the start of the other comes first. <0, 0 or >0.
int CompareRowTexts(std::string_view a, std::string_view b);

struct SortState {
  int column = 0;         // the column of the last sort, 0 = "N"
  bool ascending = true;  // a fresh list reads as sorted ascending on "N"
};

// A click on a column header: the same column flips the direction, a new one sorts ascending.
void ClickColumn(SortState& state, int column);

// Sorts the rows on the state's column and direction; rows that compare equal keep their order.
void SortRows(RowOrder& order, std::span<const AStation, kProgramCount> slots, const SortState& state);

// A dragged row lands just before the row it is dropped on (target -1: at the end).
// Dropping a row on itself leaves the order as it was. Returns the row the dragged row ends in.
int MoveRow(RowOrder& order, int from, int target);

// "Update Sorting": slot i receives the record of the slot shown in row i.
void ApplyRowOrder(std::span<AStation, kProgramCount> slots, const RowOrder& order);

}  // namespace ws
