#include "explore/Similarity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace ws::explore {
namespace {

// A whole range of a field of weight 1. Integer terms keep the sums exact and let the compiler
// run the numbers' loop in vector registers.
constexpr int kUnit = 4096;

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
  if (oscillator && ControlOf(f.kind) == FieldControl::List) return 4;  // the waveform
  return GroupWeight(f.groupId);
}

// Which row each term of a print holds, numbers first, and what a difference in it is worth.
struct PrintLayout {
  std::array<std::size_t, kProgramFieldCount> rowOfTerm{};
  std::size_t numberCount = 0;
  // Numbers: the term per step of the value; lists and on/off fields: a difference.
  std::array<std::int32_t, kProgramFieldCount> scale{};
  double largestSum = 0;
};

PrintLayout MakeLayout() {
  PrintLayout layout;
  std::size_t term = 0;
  for (bool numbers : {true, false}) {
    for (std::size_t row = 0; row < kProgramFields.size(); ++row) {
      const ParamField& f = kProgramFields[row];
      if ((ControlOf(f.kind) == FieldControl::Number) != numbers) continue;
      const int range = numbers ? f.maximum - f.minimum : 1;
      const auto scale = static_cast<std::int32_t>(std::lround(Weight(f) * kUnit / range));
      layout.rowOfTerm[term] = row;
      layout.scale[term] = scale;
      layout.largestSum += static_cast<double>(scale) * range;
      ++term;
    }
    if (numbers) layout.numberCount = term;
  }
  return layout;
}

const PrintLayout& Layout() {
  static const PrintLayout layout = MakeLayout();
  return layout;
}

std::int32_t DistanceSum(const SoundPrint& a, const SoundPrint& b, const PrintLayout& layout) {
  std::int32_t sum = 0;
  for (std::size_t t = 0; t < layout.numberCount; ++t) sum += std::abs(a.terms[t] - b.terms[t]);
  for (std::size_t t = layout.numberCount; t < kProgramFieldCount; ++t) {
    sum += a.terms[t] != b.terms[t] ? layout.scale[t] : 0;
  }
  return sum;
}

}  // namespace

SoundPrint PrintOf(const AStation& program) {
  const PrintLayout& layout = Layout();
  std::array<int, kProgramFieldCount> values{};
  kProgramFields.Decode(program.params, values);
  SoundPrint print;
  for (std::size_t t = 0; t < kProgramFieldCount; ++t) {
    const std::size_t row = layout.rowOfTerm[t];
    print.terms[t] = t < layout.numberCount ? (values[row] - kProgramFields[row].minimum) * layout.scale[t]
                                            : values[row];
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
