// CPU cost of handling one received message on the UI thread, without cable timing.

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "library/Library.h"
#include "midi/Dispatcher.h"
#include "sysex/SysEx.h"
#include "midi/SysExAssembler.h"

namespace {

ws::Bytes PairDump() {
  ws::AStation a, b;
  a.params.fill(0x21);
  b.params.fill(0x42);
  return ws::ProgramPairDumpMessage(a, b, 36, 2, ws::Flavour::AStation);
}

// A pair dump checked, stored into two slots and announced, as outside Get All.
void BM_DispatchPairDump(benchmark::State& state) {
  ws::Library library;
  ws::Dispatcher dispatcher(library);
  dispatcher.SetFlavour(ws::Flavour::AStation);
  const ws::Bytes dump = PairDump();
  for (auto _ : state) {
    dispatcher.Dispatch(dump);
    benchmark::DoNotOptimize(library.Slot(136));
  }
}
BENCHMARK(BM_DispatchPairDump);

// Assembling a 270-byte dump from the driver's bytes.
void BM_AssemblePairDump(benchmark::State& state) {
  std::size_t messages = 0;
  ws::SysExAssembler assembler([&](std::span<const ws::Byte>) { ++messages; });
  const ws::Bytes dump = PairDump();
  for (auto _ : state) assembler.Feed(dump);
  benchmark::DoNotOptimize(messages);
}
BENCHMARK(BM_AssemblePairDump);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
