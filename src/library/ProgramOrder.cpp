/*
 * Keeps the list's order as a permutation of slot numbers, so sorting and dragging move integers
 * and leave the records alone. ApplyRowOrder is the step that moves records. It does not reset the
 * order, so applying the same order twice would shuffle the memory again.
 */
#include "library/ProgramOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace ws {

RowOrder SlotOrder() {
  RowOrder order{};
  std::iota(order.begin(), order.end(), 0);
  return order;
}

std::string ColumnText(const AStation& record, int slot, int column) {
  // Program numbers run from 100 to 499, all three digits long, so sorting them as text also sorts
  // them by value.
  if (column == ColN) return std::to_string(ProgramOfSlot(slot));
  const ProgramRowTexts t = RowTexts(record);
  switch (column) {
    case ColName: return t.name;
    case ColCategory: return t.category;
    case ColMode: return t.mode;
    case ColPorta: return t.porta;
    case ColOctaves: return t.octaves;
    case ColArp: return t.arp;
    case ColVocoder: return t.vocoder;
    default: return {};
  }
}

int CompareRowTexts(std::string_view a, std::string_view b) {
  // The casts to unsigned char put bytes above 0x7F after ASCII; as signed chars they would be
  // negative and come first.
  const auto upper = [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A')
                                  : static_cast<unsigned char>(c);
  };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int d = upper(a[i]) - upper(b[i]);
    if (d != 0) return d;
  }
  return (a.size() < b.size()) ? -1 : (a.size() > b.size() ? 1 : 0);
}

void ClickColumn(SortState& state, int column) {
  // The direction must be set before the column is overwritten, since it depends on the previous
  // column.
  state.ascending = column == state.column ? !state.ascending : true;
  state.column = column;
}

void SortRows(RowOrder& order, std::span<const AStation, kProgramCount> slots, const SortState& state) {
  // Compute each row's text once, not once per comparison.
  std::vector<std::string> texts(kProgramCount);
  for (int slot = 0; slot < kProgramCount; ++slot) {
    texts[static_cast<std::size_t>(slot)] =
        ColumnText(slots[static_cast<std::size_t>(slot)], slot, state.column);
  }
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
    const int c = CompareRowTexts(texts[static_cast<std::size_t>(x)], texts[static_cast<std::size_t>(y)]);
    // Descending swaps the test instead of reversing the result, so equal rows keep their order
    // both ways. Sorting by name and then by category leaves names sorted within each category.
    return state.ascending ? c < 0 : c > 0;
  });
}

int MoveRow(RowOrder& order, int from, int target) {
  if (from < 0 || from >= kProgramCount) return from;
  if (target < 0 || target >= kProgramCount) target = kProgramCount;
  if (target == from || target == from + 1) return from;  // lands where it already is
  auto begin = order.begin();
  if (target > from) {
    // Moving down from 2 to target 5 shifts rows 3 and 4 up by one, so the dragged row ends in 4,
    // just before the old row 5.
    std::rotate(begin + from, begin + from + 1, begin + target);
    return target - 1;
  }
  std::rotate(begin + target, begin + from, begin + from + 1);
  return target;
}

void ApplyRowOrder(std::span<AStation, kProgramCount> slots, const RowOrder& order) {
  // A separate copy is needed: writing in place would overwrite records that later rows still have
  // to read.
  std::vector<AStation> reordered(kProgramCount);
  for (int row = 0; row < kProgramCount; ++row) {
    reordered[static_cast<std::size_t>(row)] = slots[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])];
  }
  std::copy(reordered.begin(), reordered.end(), slots.begin());
}

}  // namespace ws
