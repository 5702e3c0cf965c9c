// Speed of the explorer: making new sounds and finding the nearest ones.
// Targets: mutating 10,000 programs and building their dumps under 20 ms; the 20 nearest of
// 100,000 sounds under 50 ms once their prints are made. Setting up mt19937_64 (312 words
// seeded, then twisted) costs about 1.5 us, more than a mutation: 10,000 programs each of its own
// seed pay it 10,000 times, a generation drawn from one seed once.

#include <benchmark/benchmark.h>

#include <vector>

#include "explore/Explore.h"
#include "explore/Similarity.h"
#include "model/Flavour.h"
#include "sysex/SysEx.h"

namespace ws::explore {
namespace {

std::vector<AStation> RandomPrograms(std::size_t count) {
  std::vector<AStation> programs;
  programs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) programs.push_back(RandomProgram(i + 1));
  return programs;
}

void BM_Mutate10000WithDumps(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(10'000);
  Locks locks;
  locks.LockGroup(GroupId::Filter);
  std::uint64_t seed = 1;
  for (auto _ : state) {
    for (const AStation& program : programs) {
      const Bytes dump = CurrentSoundDumpMessage(Mutate(program, 0.3, locks, seed++), Flavour::AStation);
      benchmark::DoNotOptimize(dump.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(programs.size()));
}
BENCHMARK(BM_Mutate10000WithDumps)->Unit(benchmark::kMillisecond);

// A generation of variations from one seed: the generator is set up once.
void BM_Mutate10000FromOneSeedWithDumps(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(10'000);
  Locks locks;
  locks.LockGroup(GroupId::Filter);
  for (auto _ : state) {
    Draws draws(1);
    for (const AStation& program : programs) {
      const Bytes dump = CurrentSoundDumpMessage(Mutate(program, 0.3, locks, draws), Flavour::AStation);
      benchmark::DoNotOptimize(dump.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(programs.size()));
}
BENCHMARK(BM_Mutate10000FromOneSeedWithDumps)->Unit(benchmark::kMillisecond);

void BM_Blend10000(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(10'001);
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < programs.size(); ++i) {
      AStation blended = Blend(programs[i], programs[i + 1], 0.3, {});
      benchmark::DoNotOptimize(blended);
    }
  }
}
BENCHMARK(BM_Blend10000)->Unit(benchmark::kMillisecond);

std::vector<SoundPrint> Prints(const std::vector<AStation>& programs) {
  std::vector<SoundPrint> prints;
  prints.reserve(programs.size());
  for (const AStation& program : programs) prints.push_back(PrintOf(program));
  return prints;
}

// What `sounds similar` does once per run before it searches.
void BM_Prints100000(benchmark::State& state) {
  const std::vector<AStation> programs = RandomPrograms(100'000);
  for (auto _ : state) {
    std::vector<SoundPrint> prints = Prints(programs);
    benchmark::DoNotOptimize(prints.data());
  }
}
BENCHMARK(BM_Prints100000)->Unit(benchmark::kMillisecond);

void BM_Nearest20Of100000(benchmark::State& state) {
  const std::vector<SoundPrint> prints = Prints(RandomPrograms(100'000));
  const SoundPrint query = PrintOf(RandomProgram(0));
  for (auto _ : state) {
    std::vector<Neighbour> nearest = Nearest(query, prints, 20);
    benchmark::DoNotOptimize(nearest.data());
  }
}
BENCHMARK(BM_Nearest20Of100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws::explore

BENCHMARK_MAIN();
