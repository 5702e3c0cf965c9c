#include "explore/Explore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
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

// A field the explorer may change: not locked, and stored back by the editor.
bool Free(std::size_t row, const Locks& locks) {
  return kProgramFields[row].storedBack && !locks.IsLocked(row);
}

void CopyFieldBits(const Field& f, const AStation& from, AStation& to) {
  const auto b = static_cast<std::size_t>(f.byte);
  const int mask = FieldMask(f);
  to.params[b] = static_cast<Byte>((to.params[b] & ~mask) | (from.params[b] & mask));
}

void StoreField(const Field& f, int shown, AStation& to) {
  const auto b = static_cast<std::size_t>(f.byte);
  const int mask = FieldMask(f);
  const int bits = (StoredField(f, shown) << f.lowBit) & mask;
  to.params[b] = static_cast<Byte>((to.params[b] & ~mask) | bits);
}

// The record whose free fields show `values`: it starts as `base`'s parameters under `first`'s
// name and category; a free field at the value `base` shows keeps base's bits, another is stored
// afresh, a locked field keeps `first`'s bits and one never stored back keeps base's.
AStation Compose(const AStation& first, const AStation& base, const Values& values, const Locks& locks) {
  AStation result = first;
  result.params = base.params;
  const Values baseValues = Decoded(base);
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    const ParamField& f = kProgramFields[row];
    if (locks.IsLocked(row)) {
      CopyFieldBits(f, first, result);
    } else if (f.storedBack && values[row] != baseValues[row]) {
      StoreField(f, values[row], result);
    }
  }
  return result;
}

// Random numbers that are the same on every machine: mt19937_64's output is fixed by the
// standard, the standard library's distributions are not, so the mapping to ranges is ours.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Next() { return engine_(); }

  // 0 <= result < count (count <= 2^32), from the draw's top 32 bits by multiply-shift.
  static int Below(std::uint64_t draw, int count) {
    return static_cast<int>(((draw >> 32) * static_cast<std::uint64_t>(count)) >> 32);
  }
  // 0 <= result < 1, from the draw's top 53 bits.
  static double Unit(std::uint64_t draw) { return static_cast<double>(draw >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

int MutatedValue(const Field& f, int value, double amount, std::uint64_t chance, std::uint64_t pick) {
  switch (ControlOf(f.kind)) {
    case FieldControl::Number: {
      const int reach = static_cast<int>(std::lround(amount * (f.maximum - f.minimum)));
      const int low = std::max(f.minimum, value - reach);
      const int high = std::min(f.maximum, value + reach);
      return low + Draws::Below(pick, high - low + 1);
    }
    case FieldControl::List: {
      if (Draws::Unit(chance) >= amount) return value;
      const int other = Draws::Below(pick, f.maximum - f.minimum);  // one of the other items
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
  return Compose(*corners[0], *corners[nearest], values, locks);
}

}  // namespace

AStation Mutate(const AStation& program, double amount, const Locks& locks, std::uint64_t seed) {
  amount = std::clamp(amount, 0.0, 1.0);
  Values values = Decoded(program);
  Draws draws(seed);
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    // Two draws for every row, used or not, so that a lock leaves the other fields' draws alone.
    const std::uint64_t chance = draws.Next();
    const std::uint64_t pick = draws.Next();
    if (Free(row, locks)) values[row] = MutatedValue(kProgramFields[row], values[row], amount, chance, pick);
  }
  return Compose(program, program, values, locks);
}

AStation RandomProgram(std::uint64_t seed) {
  Values values{};
  Draws draws(seed);
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    const Field& f = kProgramFields[row];
    values[row] = f.minimum + Draws::Below(draws.Next(), f.maximum - f.minimum + 1);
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
    if (f.storedBack && fromB[static_cast<std::size_t>(f.groupId)]) CopyFieldBits(f, b, child);
  }
  return child;
}

}  // namespace ws::explore
