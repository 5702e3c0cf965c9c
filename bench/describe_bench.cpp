// Speed of sounds that describe themselves. Targets: describing 100,000 programs (name, category
// and reasons) under 200 ms; a compiled --where over 100,000 sounds' parameters in memory under
// 50 ms.

#include <benchmark/benchmark.h>

#include <vector>

#include "explore/Describe.h"
#include "explore/Explore.h"
#include "explore/SoundFilter.h"
#include "files/ProgramText.h"

namespace ws::explore {
namespace {

// Times describing programs, filtering them by a compiled expression, and turning them into text
// and back. The programs are drawn before the timed loops, program i with seed i + 1, so the cost
// of making them is not counted. Every loop sums up its work in one number, which keeps the calls
// from being optimized away.
std::vector<AStation> RandomPrograms(std::size_t count) {
  std::vector<AStation> programs;
  programs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) programs.push_back(RandomProgram(i + 1));
  return programs;
}

void BM_Describe100000(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(100'000);
  for (auto _ : state) {
    std::size_t letters = 0;
    // The 200 ms target leaves 2 us for each of the 100,000 descriptions.
    for (const AStation& p : programs) letters += Describe(p).name.size();
    benchmark::DoNotOptimize(letters);
  }
}
BENCHMARK(BM_Describe100000)->Unit(benchmark::kMillisecond);

void BM_Where100000(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(100'000);
  std::vector<ProgramParams> params;
  // Copies the parameters out, so the loop walks them alone, without names and categories.
  for (const AStation& p : programs) params.push_back(p.params);
  const auto filter = SoundFilter::Compile(
      "(\"OSC 1 Waveform\" = Saw or \"OSC 2 Waveform\" = Pulse) and Filter.Res > 100 and not Arpeggiator = on "
      "or \"Amplitude Envelope A\" >= 64 and \"Amplitude Envelope R\" >= 64");
  if (!filter) {
    // Leaves before the loop, because a filter that did not compile has nothing to call Matches
    // on.
    state.SkipWithError(filter.error().c_str());
    return;
  }
  std::size_t found = 0;
  for (auto _ : state) {
    // Reset so the counter reports one pass; otherwise three passes would count each match three
    // times.
    found = 0;
    for (const ProgramParams& p : params) found += filter->Matches(p) ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Where100000)->Unit(benchmark::kMillisecond);

void BM_TextRoundTrip10000(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(10'000);
  for (auto _ : state) {
    std::size_t read = 0;
    for (const AStation& p : programs) read += ProgramOfText(ProgramAsText(p, Flavour::AStation)) ? 1 : 0;
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_TextRoundTrip10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws::explore

BENCHMARK_MAIN();
