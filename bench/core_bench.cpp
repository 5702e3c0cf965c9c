// Speed of the core: showing and storing a whole program, building every message kind, and
// writing and reading a whole library in memory.
// Targets: decode + encode of a record under 2 us; library serialize and parse under 2 ms each.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "files/ProgramFiles.h"
#include "model/Flavour.h"
#include "model/Globals.h"
#include "model/ParameterMap.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

// Times the core's conversions on made-up programs and globals that are the same in every run, so
// figures from two builds can be compared. The sample builders fill the records. The benchmarks
// prepare their inputs before the timed loop, so that only the conversion, message or library call
// under test is measured. Results go through DoNotOptimize, without which the compiler could drop
// work whose outcome is not used.
AStation SampleProgram(int seed) {
  AStation r;
  SetProgramName(r, "Bench Program " + std::to_string(seed));
  r.category = seed % 18;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    // 37 shares no factor with 128, so the values run through all 128 seven-bit numbers before one
    // repeats: seed 1 gives 7, 44, 81, 118, then 155 & 0x7F = 27. Seeds 128 apart get equal
    // parameters and differ in name and category.
    r.params[i] = static_cast<Byte>((static_cast<std::size_t>(seed) * 7 + i * 37) & 0x7F);
  }
  return r;
}

std::vector<AStation> SampleLibrary() {
  std::vector<AStation> slots;
  slots.reserve(kProgramCount);
  for (int s = 0; s < static_cast<int>(kProgramCount); ++s) slots.push_back(SampleProgram(s));
  return slots;
}

GlobalsRecord SampleGlobals() {
  GlobalsRecord g;
  SetGlobalsDefaults(g);
  // The first 20 bytes keep their defaults; the mask holds the rest within 0 to 127.
  for (std::size_t i = 20; i < kGlobalsSize; ++i) g.bytes[i] = static_cast<Byte>(i & 0x7F);
  return g;
}

void BM_DecodeProgram(benchmark::State& state) {
  const AStation record = SampleProgram(1);
  for (auto _ : state) {
    ProgramControls controls = DecodeProgram(record);
    benchmark::DoNotOptimize(controls);
  }
}
BENCHMARK(BM_DecodeProgram);

void BM_EncodeProgram(benchmark::State& state) {
  const ProgramControls controls = DecodeProgram(SampleProgram(1));
  // Starts as another program than the controls describe, so the first pass has real changes to
  // write; later passes store the same controls again.
  AStation record = SampleProgram(2);
  for (auto _ : state) {
    EncodeProgram(controls, record);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_EncodeProgram);

// Showing a program in the controls and storing it back: the work of one edit round.
void BM_DecodeEncodeProgram(benchmark::State& state) {
  AStation record = SampleProgram(1);
  for (auto _ : state) {
    const ProgramControls controls = DecodeProgram(record);
    EncodeProgram(controls, record);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_DecodeEncodeProgram);

void BM_DecodeEncodeGlobals(benchmark::State& state) {
  GlobalsRecord globals = SampleGlobals();
  for (auto _ : state) {
    // The decode is complete before the encode is entered, so reading from and writing to the same
    // record do not overlap.
    EncodeGlobals(DecodeGlobals(globals), globals);
    benchmark::DoNotOptimize(globals);
  }
}
BENCHMARK(BM_DecodeEncodeGlobals);

void BM_CurrentSoundDump(benchmark::State& state) {
  const AStation record = SampleProgram(1);
  for (auto _ : state) benchmark::DoNotOptimize(CurrentSoundDumpMessage(record, Flavour::AStation));
}
BENCHMARK(BM_CurrentSoundDump);

void BM_ProgramDump(benchmark::State& state) {
  const AStation record = SampleProgram(1);
  for (auto _ : state) benchmark::DoNotOptimize(ProgramDumpMessage(record, 318, Flavour::KStation));
}
BENCHMARK(BM_ProgramDump);

void BM_ProgramPairDump(benchmark::State& state) {
  const AStation first = SampleProgram(1), second = SampleProgram(2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ProgramPairDumpMessage(first, second, 56, 2, Flavour::AStation));
  }
}
BENCHMARK(BM_ProgramPairDump);

void BM_GlobalsDump(benchmark::State& state) {
  const GlobalsRecord globals = SampleGlobals();
  for (auto _ : state) benchmark::DoNotOptimize(GlobalsDumpMessage(globals, Flavour::AStation));
}
BENCHMARK(BM_GlobalsDump);

void BM_ProgramRequest(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ProgramRequestMessage(257, Flavour::AStation));
}
BENCHMARK(BM_ProgramRequest);

void BM_SerializeLibrary(benchmark::State& state) {
  const std::vector<AStation> slots = SampleLibrary();
  const GlobalsRecord globals = SampleGlobals();
  for (auto _ : state) {
    // The count is given apart from the pointer, so it relies on SampleLibrary making exactly
    // kProgramCount programs.
    std::string bytes = SerializeLibrary(globals, ConstProgramMemorySpan(slots.data(), kProgramCount));
    benchmark::DoNotOptimize(bytes);
  }
  // Lets the report show bytes per second, counting one whole library file for each pass.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLibraryFileSize));
}
BENCHMARK(BM_SerializeLibrary)->Unit(benchmark::kMicrosecond);

void BM_ParseLibrary(benchmark::State& state) {
  const std::vector<AStation> source = SampleLibrary();
  const std::string bytes =
      SerializeLibrary(SampleGlobals(), ConstProgramMemorySpan(source.data(), kProgramCount));
  // Sized, not just reserved: the parser writes through the span into elements that must already
  // exist.
  std::vector<AStation> slots(kProgramCount);
  GlobalsRecord globals;
  for (auto _ : state) {
    const Status status = ParseLibrary(bytes, globals, ProgramMemorySpan(slots.data(), kProgramCount));
    // A parse that fails marks the benchmark as failed with the parser's message, so its time is
    // not taken for a valid figure.
    if (!status) state.SkipWithError(status.error.c_str());
    benchmark::DoNotOptimize(slots.data());
    // With the pointer handed out above, this makes the compiler treat the parsed slots as read,
    // so their writes cannot be left out.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLibraryFileSize));
}
BENCHMARK(BM_ParseLibrary)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ws

// Defines main, so it must stand outside the namespaces.
BENCHMARK_MAIN();
