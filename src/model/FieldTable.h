#pragma once
// A field table: the rows that turn a record's bytes into the values its controls show and back.
// Programs and globals are both such tables; each row names its bytes and bits and the kind of
// codec between the stored field and the shown value. Decoding clamps every value into its
// control's range, so storing it back always yields bytes within the field's bits. Encoding
// rebuilds every byte a row covers from 0 by ORing in each field, so bits no field covers end up
// 0, except that a field not stored back keeps its bits; bytes no row covers are never written.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "model/AStation.h"

namespace ws {

using ItemList = std::span<const std::string_view>;

inline constexpr std::array<std::string_view, 2> kOffOn = {"off", "on"};

enum class FieldKind {
  Value,         // shown as stored
  Bipolar,       // shown as stored - 64
  ArpRate,       // shown as stored + 64
  Octave,        // shown as stored - 1
  List,          // shown as the item whose index is the stored field
  Check,         // checked when 1
  RadioPair,     // one bit: 1 checks `control`, 0 checks `altControl`
  CheckedAtZero, // whole byte, checked when 0; stores 0 or 1 (the memory protect)
  CheckedAbove0, // whole byte, checked when not 0; stores 127 or 0 (local control)
  Hundreds,      // this byte holds the hundreds and the next the remainder, shown as one number
};

// The kind of control that shows a field.
enum class FieldControl { Number, List, Check, RadioPair };

constexpr FieldControl ControlOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::List: return FieldControl::List;
    case FieldKind::Check:
    case FieldKind::CheckedAtZero:
    case FieldKind::CheckedAbove0: return FieldControl::Check;
    case FieldKind::RadioPair: return FieldControl::RadioPair;
    case FieldKind::Value:
    case FieldKind::Bipolar:
    case FieldKind::ArpRate:
    case FieldKind::Octave:
    case FieldKind::Hundreds: break;
  }
  return FieldControl::Number;
}

struct Field {
  std::string_view control;  // control name, e.g. "udOsc1Oct"
  int byte;                  // first byte of the record it is stored in
  int lowBit;                // lowest bit of the field
  int width;                 // bits; 8 takes the whole byte
  FieldKind kind;
  int minimum;               // shown range (lists: 0..items-1, checks: 0..1)
  int maximum;
  ItemList items;            // list items, or the two captions of a radio pair / check box
  bool storedBack = true;    // false for a field that is shown but left as stored
  std::string_view altControl = {};  // the other radio button of a RadioPair
};

// The bits of its byte a field takes, in place.
constexpr int FieldMask(const Field& f) { return f.width >= 8 ? 0xFF : ((1 << f.width) - 1) << f.lowBit; }
// How many bytes a field spans.
constexpr int FieldBytes(const Field& f) { return f.kind == FieldKind::Hundreds ? 2 : 1; }

// The value a control shows for a stored field, clamped into the control's range, and back.
constexpr int ShownValue(const Field& f, int stored) {
  int shown = stored;
  switch (f.kind) {
    case FieldKind::Bipolar: shown = stored - 64; break;
    case FieldKind::ArpRate: shown = stored + 64; break;
    case FieldKind::Octave: shown = stored - 1; break;
    case FieldKind::CheckedAtZero: shown = stored == 0 ? 1 : 0; break;
    case FieldKind::CheckedAbove0: shown = stored != 0 ? 1 : 0; break;
    case FieldKind::Value:
    case FieldKind::List:
    case FieldKind::Check:
    case FieldKind::RadioPair:
    case FieldKind::Hundreds: break;
  }
  return std::clamp(shown, f.minimum, f.maximum);
}

constexpr int StoredField(const Field& f, int shown) {
  shown = std::clamp(shown, f.minimum, f.maximum);
  switch (f.kind) {
    case FieldKind::Bipolar: return shown + 64;
    case FieldKind::ArpRate: return shown - 64;
    case FieldKind::Octave: return shown + 1;
    case FieldKind::CheckedAtZero: return shown != 0 ? 0 : 1;
    case FieldKind::CheckedAbove0: return shown != 0 ? 127 : 0;
    case FieldKind::Value:
    case FieldKind::List:
    case FieldKind::Check:
    case FieldKind::RadioPair:
    case FieldKind::Hundreds: break;
  }
  return shown;
}

// The text a control shows: the item for lists and checks, the number otherwise.
std::string ShownText(const Field& f, int shownValue);

// The rows of one record kind, `Row` being a Field with what the editor lays it out by.
template <class Row, std::size_t N>
class FieldTable {
 public:
  static constexpr std::size_t kSize = N;

  // `readMask`: the bits of a stored byte a field may read (a program dump carries seven).
  constexpr FieldTable(const std::array<Row, N>& rows, std::size_t recordSize, int readMask)
      : rows_(rows), recordSize_(recordSize), readMask_(readMask) {}

  constexpr std::size_t size() const { return N; }
  constexpr const Row& operator[](std::size_t i) const { return rows_[i]; }
  constexpr auto begin() const { return rows_.begin(); }
  constexpr auto end() const { return rows_.end(); }
  constexpr const Row* data() const { return rows_.data(); }
  constexpr std::size_t RecordSize() const { return recordSize_; }

  // Index of the row with this control name (either radio button of a pair), or -1.
  constexpr int Find(std::string_view control) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (rows_[i].control == control || (!rows_[i].altControl.empty() && rows_[i].altControl == control)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  std::size_t At(std::string_view control) const {
    const int i = Find(control);
    if (i < 0) throw std::out_of_range("no control named " + std::string(control));
    return static_cast<std::size_t>(i);
  }

  void Decode(std::span<const Byte> record, std::array<int, N>& values) const {
    for (std::size_t i = 0; i < N; ++i) values[i] = ShownAt(record, i);
  }

  // The value row `i` shows for the record, reading only its own bytes.
  int ShownAt(std::span<const Byte> record, std::size_t i) const {
    const Field& f = rows_[i];
    const auto b = static_cast<std::size_t>(f.byte);
    const int stored = f.kind == FieldKind::Hundreds
                           ? (record[b] & readMask_) * 100 + (record[b + 1] & readMask_)
                           : ((record[b] & readMask_) & FieldMask(f)) >> f.lowBit;
    return ShownValue(f, stored);
  }

  void Encode(const std::array<int, N>& values, std::span<Byte> record) const {
    std::array<int, kMaxRecord> rebuilt{};
    std::array<bool, kMaxRecord> covered{};
    for (std::size_t i = 0; i < N; ++i) {
      const Field& f = rows_[i];
      const auto b = static_cast<std::size_t>(f.byte);
      covered[b] = true;
      if (f.kind == FieldKind::Hundreds) {
        const int v = StoredField(f, values[i]);
        rebuilt[b] = v / 100;
        rebuilt[b + 1] = v % 100;
        covered[b + 1] = true;
        continue;
      }
      const int field = f.storedBack ? StoredField(f, values[i]) << f.lowBit : record[b];
      rebuilt[b] |= field & FieldMask(f);
    }
    for (std::size_t b = 0; b < recordSize_; ++b) {
      if (covered[b]) record[b] = static_cast<Byte>(rebuilt[b]);
    }
  }

  // Every row lies within the record, its bits within a byte, and every value its control can
  // take stores as bits of its field that the table reads back.
  constexpr bool RowsFitTheRecord() const {
    if (recordSize_ > kMaxRecord) return false;
    for (const Field& f : rows_) {
      if (f.byte < 0 || static_cast<std::size_t>(f.byte + FieldBytes(f)) > recordSize_) return false;
      if (f.width < 1 || f.lowBit < 0 || f.lowBit + f.width > 8) return false;
      if (f.minimum > f.maximum) return false;
      if (ControlOf(f.kind) == FieldControl::List && f.maximum != static_cast<int>(f.items.size()) - 1) {
        return false;
      }
      if (f.kind == FieldKind::Hundreds) continue;
      for (int v = f.minimum; v <= f.maximum; ++v) {
        const int stored = StoredField(f, v);
        if (stored < 0 || ((stored << f.lowBit) & ~(FieldMask(f) & readMask_)) != 0) return false;
      }
    }
    return true;
  }

  // No two rows share a bit of a byte.
  constexpr bool RowsDoNotOverlap() const {
    std::array<int, kMaxRecord> used{};
    for (const Field& f : rows_) {
      for (int k = 0; k < FieldBytes(f); ++k) {
        const auto b = static_cast<std::size_t>(f.byte + k);
        const int mask = k == 0 ? FieldMask(f) : 0xFF;
        if ((used[b] & mask) != 0) return false;
        used[b] |= mask;
      }
    }
    return true;
  }

 private:
  static constexpr std::size_t kMaxRecord = 256;
  std::array<Row, N> rows_;
  std::size_t recordSize_;
  int readMask_;
};

// What the controls of one table hold, per row, as they show it.
template <const auto& Table>
struct FieldValues {
  std::array<int, std::remove_cvref_t<decltype(Table)>::kSize> values{};

  int& operator[](std::string_view control) { return values[Table.At(control)]; }
  int operator[](std::string_view control) const { return values[Table.At(control)]; }
  friend bool operator==(const FieldValues&, const FieldValues&) = default;
};

}  // namespace ws
