// Speed of the sound database, on disk in a temporary folder.
// Targets: recording 10,000 new programs under 1 s; every filter of the Sounds window over
// 100,000 sounds under 30 ms, "everything" included; opening the database under 10 ms (it is
// opened at start-up). The where box over 100,000 sounds is measured as the window runs it.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <algorithm>

#include "explore/SoundFilter.h"
#include "sounds/SoundStore.h"

namespace ws {
namespace {

// Program n has parameters of its own (seven bits of n in each of three bytes) and a name.
AStation NumberedProgram(int n) {
  AStation p;
  p.params[1] = static_cast<Byte>(n & 0x7f);
  p.params[2] = static_cast<Byte>((n >> 7) & 0x7f);
  p.params[4] = static_cast<Byte>((n >> 14) & 0x7f);
  p.params[0] = static_cast<Byte>((n % 4) << 3);
  p.params[5] = static_cast<Byte>(n % 64);
  SetProgramName(p, "Sound " + std::to_string(n));
  p.category = n % 18;
  return p;
}

std::vector<AStation> Programs(int first, int count) {
  std::vector<AStation> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int n = first; n < first + count; ++n) out.push_back(NumberedProgram(n));
  return out;
}

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// A database of 100,000 sounds, made once: the first 10,000 came from a file, the others from
// Get All; every 100th is a favourite.
QString HundredThousand() {
  static const QString path = [] {
    const QString p = Folder().filePath(QStringLiteral("100k.sqlite"));
    SoundStore store(p);
    for (int first = 0; first < 100000; first += 10000) {
      store.Record(Programs(first, 10000), first == 0 ? QStringLiteral("/songs/Bank.syx") : QStringLiteral("Get All"));
    }
    for (SoundId id = 1; id <= 100000; id += 100) store.SetFavourite(id, true);
    return p;
  }();
  return path;
}

void BM_Record10000New(benchmark::State& state) {
  SoundStore store(Folder().filePath(QStringLiteral("record.sqlite")));
  int next = 1000000;
  for (auto _ : state) {
    state.PauseTiming();
    const auto programs = Programs(next, 10000);
    next += 10000;
    state.ResumeTiming();
    const RecordResult r = store.Record(programs, QStringLiteral("Import"));
    if (r.newSounds != 10000) state.SkipWithError("not 10,000 new sounds");
  }
}
BENCHMARK(BM_Record10000New)->Unit(benchmark::kMillisecond)->Iterations(5);

// A Get All of 400 programs the database knows already: what the window waits for.
void BM_RecordKnownGetAll(benchmark::State& state) {
  SoundStore store(Folder().filePath(QStringLiteral("getall.sqlite")));
  const auto programs = Programs(0, 400);
  store.Record(programs, QStringLiteral("Get All"));
  for (auto _ : state) benchmark::DoNotOptimize(store.Record(programs, QStringLiteral("Get All")));
}
BENCHMARK(BM_RecordKnownGetAll)->Unit(benchmark::kMillisecond);

void BM_Search100000(benchmark::State& state, SoundQuery query) {
  SoundStore store(HundredThousand());
  std::size_t found = 0;
  for (auto _ : state) {
    found = store.Find(query).size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = static_cast<double>(found);
}
SoundQuery TextQuery(const char* text) {
  SoundQuery q;
  q.text = QString::fromLatin1(text);
  return q;
}
SoundQuery CategoryAndWave() {
  SoundQuery q;
  q.category = 4;
  q.wave = QLatin1Char('w');
  return q;
}
BENCHMARK_CAPTURE(BM_Search100000, text_few, TextQuery("sound 4242"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100000, text_none, TextQuery("no such sound"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100000, text_1000, TextQuery("sound 12"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100000, category_wave, CategoryAndWave())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search100000, everything, SoundQuery{})->Unit(benchmark::kMillisecond);

// What the Sounds window reads at each keystroke or filter: the ids of the matches in name
// order, then the rows of one screen.
void BM_ListIds100000(benchmark::State& state, SoundQuery query) {
  SoundStore store(HundredThousand());
  for (auto _ : state) benchmark::DoNotOptimize(store.FindIds(query, SoundOrder::Name));
}
BENCHMARK_CAPTURE(BM_ListIds100000, text_few, TextQuery("sound 4242"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListIds100000, category_wave, CategoryAndWave())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListIds100000, everything, SoundQuery{})->Unit(benchmark::kMillisecond);

// A click on another column's header: every sound in that order.
void BM_SortBy100000(benchmark::State& state, SoundOrder order) {
  SoundStore store(HundredThousand());
  for (auto _ : state) benchmark::DoNotOptimize(store.FindIds({}, order, true));
}
BENCHMARK_CAPTURE(BM_SortBy100000, category, SoundOrder::Category)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortBy100000, last_seen, SoundOrder::LastSeen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SortBy100000, note, SoundOrder::Note)->Unit(benchmark::kMillisecond);

// What the Sounds window does at each filter: the ids of the matches in name order (its first
// order) and the rows of the first screen.
void BM_WindowFilter100000(benchmark::State& state, SoundQuery query) {
  SoundStore store(HundredThousand());
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<SoundId> ids = store.FindIds(query, SoundOrder::Name);
    benchmark::DoNotOptimize(store.Summaries(std::span(ids).first(std::min<std::size_t>(ids.size(), 100))));
    found = ids.size();
  }
  state.counters["found"] = static_cast<double>(found);
}
template <typename Set>
SoundQuery With(Set set) {
  SoundQuery q;
  set(q);
  return q;
}
BENCHMARK_CAPTURE(BM_WindowFilter100000, everything, SoundQuery{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, text_1000, TextQuery("sound 12"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, text_all, TextQuery("s"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, category, With([](SoundQuery& q) { q.category = 4; }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, voice_mode, With([](SoundQuery& q) { q.voiceMode = QLatin1Char('P'); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, wave, With([](SoundQuery& q) { q.wave = QLatin1Char('w'); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, favourites, With([](SoundQuery& q) { q.favouritesOnly = true; }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, source, With([](SoundQuery& q) { q.source = QStringLiteral("/songs/Bank.syx"); }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, seen_today, With([](SoundQuery& q) { q.seenSince = 1; }))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowFilter100000, category_wave, CategoryAndWave())->Unit(benchmark::kMillisecond);

// The Sounds window's where box, as its list runs it after each pause in typing: the ids the
// other filters give, kept where the parameters hold for the expression. The parameters are read
// at the first expression (first) and kept until the database changes (again).
void BM_WindowWhere100000(benchmark::State& state, const char* expression, bool first) {
  SoundStore store(HundredThousand());
  const auto filter = explore::SoundFilter::Compile(expression);
  if (!filter) {
    state.SkipWithError(filter.error().c_str());
    return;
  }
  std::vector<SoundParameters> kept = store.AllParameters();
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<SoundId> ids = store.FindIds({}, SoundOrder::Name);
    if (first) kept = store.AllParameters();
    std::vector<SoundId> holding;
    for (const SoundParameters& sound : kept) {
      if (filter->Matches(sound.params)) holding.push_back(sound.id);
    }
    std::erase_if(ids, [&holding](SoundId id) { return !std::binary_search(holding.begin(), holding.end(), id); });
    found = ids.size();
  }
  state.counters["found"] = static_cast<double>(found);
}
constexpr const char* kOneCondition = "\"OSC 1 Waveform\" = Saw";
constexpr const char* kAndOr = "\"OSC 1 Waveform\" = Saw and (Filter.Res > 100 or Arpeggiator = on)";
BENCHMARK_CAPTURE(BM_WindowWhere100000, first_one_condition, kOneCondition, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowWhere100000, again_one_condition, kOneCondition, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_WindowWhere100000, again_and_or, kAndOr, false)->Unit(benchmark::kMillisecond);

// The Sounds window's source filter is filled when it opens and after each Record.
void BM_Sources100000(benchmark::State& state) {
  SoundStore store(HundredThousand());
  for (auto _ : state) benchmark::DoNotOptimize(store.Sources());
}
BENCHMARK(BM_Sources100000)->Unit(benchmark::kMillisecond);

void BM_Rows100Of100000(benchmark::State& state) {
  SoundStore store(HundredThousand());
  const std::vector<SoundId> ids = store.FindIds({}, SoundOrder::Name);
  std::size_t first = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Summaries(std::span(ids).subspan(first, 100)));
    first = (first + 7919) % (ids.size() - 100);
  }
}
BENCHMARK(BM_Rows100Of100000)->Unit(benchmark::kMillisecond);

// Opening only: closing (which folds the write-ahead log back into the file) is not timed.
void BM_Open100000(benchmark::State& state) {
  const QString path = HundredThousand();
  for (auto _ : state) {
    auto store = std::make_unique<SoundStore>(path);
    if (!store->IsOpen()) state.SkipWithError(store->status().error.c_str());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Open100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ws

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);  // Qt's SQL driver is a plugin
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
