#pragma once
// How far apart two sounds are, for "find similar": a weighted distance over the parameters as
// the editor shows them. Each number counts its difference as a share of its range, each list
// or on/off field counts whole when it differs; what is heard most weighs most (the oscillator
// waveforms, the filter and the envelopes more than the effects and the controllers). The
// distance runs from 0 (the same sound) to 1 (every parameter as far apart as it can be).
//
// A sound's print is worked out once, so a search over a large collection only compares prints.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/AStation.h"
#include "model/ParameterMap.h"

namespace ws::explore {

// A sound's parameters ready to compare, one term per row of the field table: a number's
// weighted position in its range, a list's or on/off field's item.
struct SoundPrint {
  std::array<std::int16_t, kProgramFieldCount> terms{};
};

SoundPrint PrintOf(const AStation& program);

double Distance(const SoundPrint& a, const SoundPrint& b);
double Distance(const AStation& a, const AStation& b);

struct Neighbour {
  std::size_t index;  // into the prints searched
  double distance;
};

// The `count` prints nearest to `query`, nearest first (equal distances by index).
std::vector<Neighbour> Nearest(const SoundPrint& query, std::span<const SoundPrint> prints, std::size_t count);

}  // namespace ws::explore
