#include "explore/Similarity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace ws::explore {
namespace {

// A whole range of a field of weight 1. Integer terms keep the sums exact and let the compiler
// run the numbers' loop in vector registers; 16 bits hold the heaviest field's whole range.
constexpr int kUnit = 4096;
constexpr double kHeaviest = 4;
static_assert(kUnit * kHeaviest <= 32767);

double GroupWeight(GroupId group) {
  switch (group) {
    case GroupId::Filter: return 3;
    case GroupId::AmpEnvelope:
    case GroupId::ModEnvelope: return 2;
    case GroupId::Osc1:
    case GroupId::Osc2:
    case GroupId::Osc3:
    case GroupId::Mixer: return 1.5;
    case GroupId::Main:
    case GroupId::Lfo1:
    case GroupId::Lfo2:
    case GroupId::Fm:
    case GroupId::Arpeggiator: return 1;
    case GroupId::Portamento:
    case GroupId::External:
    case GroupId::ModWheel:
    case GroupId::AfterTouch:
    case GroupId::Breath:
    case GroupId::Vocoder:
    case GroupId::ChorusPhaser:
    case GroupId::Delay:
    case GroupId::Reverb:
    case GroupId::Eq:
    case GroupId::Distortion:
    case GroupId::Pan: return 0.5;
  }
  return 1;
}

double Weight(const ParamField& f) {
  if (!f.storedBack) return 0;  // the device's own setting, not the sound's
  const bool oscillator = f.groupId == GroupId::Osc1 || f.groupId == GroupId::Osc2 || f.groupId == GroupId::Osc3;
  if (oscillator && ControlOf(f.kind) == FieldControl::List) return kHeaviest;  // the waveform
  return GroupWeight(f.groupId);
}

// What a difference in each term of a print is worth, one term per row. A number's term is its
// position in its range times its weight, so its difference counts as it is; a list's or on/off
// field's term is the item, whose difference counts its weight once, whatever its size:
// min(|a - b|, cap) * worth, the same sum for both without a branch.
struct PrintLayout {
  std::array<std::int16_t, kProgramFieldCount> scale{};  // numbers: the term per step of the value
  std::array<std::int16_t, kProgramFieldCount> cap{};
  std::array<std::int16_t, kProgramFieldCount> worth{};
  double largestSum = 0;
};

PrintLayout MakeLayout() {
  PrintLayout layout;
  for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
    const ParamField& f = kProgramFields[row];
    const bool number = ControlOf(f.kind) == FieldControl::Number;
    const int range = f.maximum - f.minimum;
    const auto weighted = static_cast<std::int16_t>(std::lround(Weight(f) * kUnit / (number ? range : 1)));
    layout.scale[row] = number ? weighted : std::int16_t{1};
    layout.cap[row] = number ? std::numeric_limits<std::int16_t>::max() : std::int16_t{1};
    layout.worth[row] = number ? std::int16_t{1} : weighted;
    layout.largestSum += static_cast<double>(weighted) * (number ? range : 1);
  }
  return layout;
}

const PrintLayout& Layout() {
  static const PrintLayout layout = MakeLayout();
  return layout;
}

std::int32_t DistanceSum(const SoundPrint& a, const SoundPrint& b, const PrintLayout& layout) {
  std::int32_t sum = 0;
  for (std::size_t t = 0; t < kProgramFieldCount; ++t) {
    const int difference = std::abs(a.terms[t] - b.terms[t]);
    sum += std::min<int>(difference, layout.cap[t]) * layout.worth[t];
  }
  return sum;
}

}  // namespace

SoundPrint PrintOf(const AStation& program) {
  const PrintLayout& layout = Layout();
  std::array<int, kProgramFieldCount> values{};
  kProgramFields.Decode(program.params, values);
  SoundPrint print;
  for (std::size_t row = 0; row < kProgramFieldCount; ++row) {
    print.terms[row] = static_cast<std::int16_t>((values[row] - kProgramFields[row].minimum) * layout.scale[row]);
  }
  return print;
}

double Distance(const SoundPrint& a, const SoundPrint& b) {
  const PrintLayout& layout = Layout();
  return DistanceSum(a, b, layout) / layout.largestSum;
}

double Distance(const AStation& a, const AStation& b) { return Distance(PrintOf(a), PrintOf(b)); }

std::vector<Neighbour> Nearest(const SoundPrint& query, std::span<const SoundPrint> prints, std::size_t count) {
  const PrintLayout& layout = Layout();
  count = std::min(count, prints.size());
  if (count == 0) return {};
  // The nearest so far in a heap whose top is the farthest of them.
  std::vector<std::pair<std::int32_t, std::size_t>> kept;
  kept.reserve(count + 1);
  for (std::size_t i = 0; i < prints.size(); ++i) {
    const std::pair candidate{DistanceSum(query, prints[i], layout), i};
    if (kept.size() == count && !(candidate < kept.front())) continue;
    kept.push_back(candidate);
    std::ranges::push_heap(kept);
    if (kept.size() > count) {
      std::ranges::pop_heap(kept);
      kept.pop_back();
    }
  }
  std::ranges::sort_heap(kept);
  std::vector<Neighbour> nearest;
  nearest.reserve(kept.size());
  for (const auto& [sum, index] : kept) nearest.push_back({index, sum / layout.largestSum});
  return nearest;
}

}  // namespace ws::explore
