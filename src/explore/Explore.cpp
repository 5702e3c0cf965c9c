#include "explore/Explore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "model/ParameterMap.h"

namespace ws::explore {
namespace {

using Values = std::array<int, kProgramFieldCount>;

Values Decoded(const AStation& program) {
  Values values{};
  kProgramFields.Decode(program.params, values);
  return values;
}

// What the loops over every row read of it, packed small so that they stay in the cache.
struct RowBits {
  std::uint8_t byte;
  std::uint8_t mask;  // the bits of its byte the field owns
  FieldControl control;
  bool storedBack;
  std::int16_t minimum;
  std::int16_t maximum;
};

const std::array<RowBits, kProgramFieldCount>& Rows() {
  static const std::array<RowBits, kProgramFieldCount> rows = [] {
    std::array<RowBits, kProgramFieldCount> made{};
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      const Field& f = kProgramFields[row];
      made[row] = {static_cast<std::uint8_t>(f.byte), static_cast<std::uint8_t>(FieldMask(f)), ControlOf(f.kind),
                   f.storedBack, static_cast<std::int16_t>(f.minimum), static_cast<std::int16_t>(f.maximum)};
    }
    return made;
  }();
  return rows;
}

void CopyFieldBits(const RowBits& r, const AStation& from, AStation& to) {
  to.params[r.byte] = static_cast<Byte>((to.params[r.byte] & ~r.mask) | (from.params[r.byte] & r.mask));
}

void StoreField(std::size_t row, const RowBits& r, int shown, AStation& to) {
  const Field& f = kProgramFields[row];
  const int bits = (StoredField(f, shown) << f.lowBit) & r.mask;
  to.params[r.byte] = static_cast<Byte>((to.params[r.byte] & ~r.mask) | bits);
}

// The record whose free fields show `values`: it starts as `base`'s parameters under `first`'s
// name and category; a free field at the value `base` shows (`baseValues`) keeps base's bits,
// another is stored afresh, a locked field keeps `first`'s bits and one never stored back keeps
// base's.
AStation Compose(const AStation& first, const AStation& base, const Values& baseValues, const Values& values,
                 const Locks& locks) {
  const auto& rows = Rows();
  AStation result = first;
  result.params = base.params;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (locks.IsLocked(row)) {
      CopyFieldBits(rows[row], first, result);
    } else if (rows[row].storedBack && values[row] != baseValues[row]) {
      StoreField(row, rows[row], values[row], result);
    }
  }
  return result;
}

int MutatedValue(const RowBits& r, int value, double amount, std::uint32_t chance, std::uint32_t pick) {
  switch (r.control) {
    case FieldControl::Number: {
      // amount * range rounded half up; plain arithmetic, the same on every machine.
      const int reach = static_cast<int>(amount * (r.maximum - r.minimum) + 0.5);
      const int low = std::max<int>(r.minimum, value - reach);
      const int high = std::min<int>(r.maximum, value + reach);
      return low + Draws::Below(pick, high - low + 1);
    }
    case FieldControl::List: {
      if (Draws::Unit(chance) >= amount) return value;
      const int other = Draws::Below(pick, r.maximum - r.minimum);  // one of the other items
      return other >= value ? other + 1 : other;
    }
    case FieldControl::Check:
    case FieldControl::RadioPair: return Draws::Unit(chance) < amount / 2 ? 1 - value : value;
  }
  return value;
}

// Weighted corners: numbers are the weighted mean, rounded; lists and on/off fields the
// nearest corner's. The result starts from the nearest corner.
AStation Mix(std::span<const AStation* const> corners, std::span<const double> weights,
             std::size_t nearest, const Locks& locks) {
  std::array<Values, 4> cornerValues{};
  for (std::size_t k = 0; k < corners.size(); ++k) cornerValues[k] = Decoded(*corners[k]);
  Values values = cornerValues[nearest];
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    const ParamField& f = kProgramFields[row];
    if (ControlOf(f.kind) != FieldControl::Number) continue;
    double mean = 0;
    for (std::size_t k = 0; k < corners.size(); ++k) mean += weights[k] * cornerValues[k][row];
    values[row] = std::clamp(static_cast<int>(std::lround(mean)), f.minimum, f.maximum);
  }
  return Compose(*corners[0], *corners[nearest], cornerValues[nearest], values, locks);
}

}  // namespace

int Draws::Below(std::uint32_t half, int count) {
  return static_cast<int>((static_cast<std::uint64_t>(half) * static_cast<std::uint64_t>(count)) >> 32);
}

double Draws::Unit(std::uint32_t half) { return static_cast<double>(half) * 0x1.0p-32; }

AStation Mutate(const AStation& program, double amount, const Locks& locks, Draws& draws) {
  amount = std::clamp(amount, 0.0, 1.0);
  const auto& rows = Rows();
  const Values before = Decoded(program);
  // The result starts as the program and only the fields that move are written.
  AStation result = program;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // One draw for every row, used or not, so that a lock leaves the other fields' draws alone:
    // its high half decides whether a list or switch changes, its low half picks the value.
    const std::uint64_t draw = draws.Next();
    if (!rows[row].storedBack || locks.IsLocked(row)) continue;
    const auto chance = static_cast<std::uint32_t>(draw >> 32);
    const auto pick = static_cast<std::uint32_t>(draw);
    const int value = MutatedValue(rows[row], before[row], amount, chance, pick);
    if (value != before[row]) StoreField(row, rows[row], value, result);
  }
  return result;
}

AStation Mutate(const AStation& program, double amount, const Locks& locks, std::uint64_t seed) {
  Draws draws(seed);
  return Mutate(program, amount, locks, draws);
}

AStation RandomProgram(std::uint64_t seed) {
  Values values{};
  Draws draws(seed);
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    const Field& f = kProgramFields[row];
    values[row] = f.minimum + Draws::Below(static_cast<std::uint32_t>(draws.Next() >> 32), f.maximum - f.minimum + 1);
  }
  AStation program;
  kProgramFields.Encode(values, program.params);
  return program;
}

AStation Blend(const AStation& a, const AStation& b, double t, const Locks& locks) {
  t = std::clamp(t, 0.0, 1.0);
  const std::array corners = {&a, &b};
  const std::array weights = {1 - t, t};
  return Mix(corners, weights, t < 0.5 ? 0 : 1, locks);
}

AStation Morph(const AStation& a, const AStation& b, const AStation& c, const AStation& d,
               double x, double y, const Locks& locks) {
  x = std::clamp(x, 0.0, 1.0);
  y = std::clamp(y, 0.0, 1.0);
  const std::array corners = {&a, &b, &c, &d};
  const std::array weights = {(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y};
  const std::size_t nearest = (x < 0.5 ? 0 : 1) + (y < 0.5 ? 0 : 2);
  return Mix(corners, weights, nearest, locks);
}

AStation Cross(const AStation& a, const AStation& b, std::uint64_t seed) {
  std::array<bool, kProgramGroupCount> fromB{};
  Draws draws(seed);
  for (bool& takeB : fromB) takeB = (draws.Next() >> 63) != 0;
  AStation child = a;
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    const ParamField& f = kProgramFields[row];
    if (f.storedBack && fromB[static_cast<std::size_t>(f.groupId)]) CopyFieldBits(Rows()[row], b, child);
  }
  return child;
}

}  // namespace ws::explore
