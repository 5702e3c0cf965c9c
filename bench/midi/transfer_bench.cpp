// Get All and Set All against the in-process synthesizer at cable speed (320 µs a byte both
// ways, 80 ms store time), timed against what the cable alone needs: plain, with three lost
// requests, and Set All with its read-back verify; then the reads again behind a slow MIDI
// system that delivers every message 21 and 43 ms late each way.

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <functional>

#include "midi/EmulatedSynth.h"
#include "sysex/CableTime.h"
#include "transfers/Session.h"

namespace {

using namespace std::chrono_literals;
using ws::MidiClock;

double Ms(MidiClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Outcome {
  bool ok = false;
  MidiClock::duration time{};
  int stored = 0, dropped = 0;
  MidiClock::duration smallestGap{};
};

// One transfer on a session of its own, against a synthesizer with these faults.
Outcome Measure(const ws::SynthFaults& faults, const std::function<bool(ws::Transfers&)>& start,
                std::chrono::milliseconds latency = {}) {
  ws::MidiService midi;
  ws::Session session(midi);
  session.SetFlavour(ws::Flavour::AStation);
  ws::EmulatedSynth& synth = midi.Emulator(ws::Flavour::AStation);
  synth.SetByteTime(ws::kCableByteTime);
  synth.SetLatency(latency);
  synth.Model().SetStoreTime(80ms);
  synth.Model().SetFaults(faults);
  Outcome outcome;
  if (!session.Connect(ws::kEmulatedAStationPort, ws::kEmulatedAStationPort)) return outcome;
  QEventLoop loop;
  ws::Transfers& t = session.Transfers();
  QObject::connect(&t, &ws::Transfers::getAllFinished, &loop, [&] { outcome.ok = true; loop.quit(); });
  QObject::connect(&t, &ws::Transfers::getAllStalled, &loop, [&] { loop.quit(); });
  QObject::connect(&t, &ws::Transfers::errorOccurred, &loop, [&] { loop.quit(); });
  QObject::connect(&t, &ws::Transfers::setAllFinished, &loop, [&](bool completed) {
    outcome.ok = completed;
    if (!t.Verifying()) loop.quit();
  });
  QObject::connect(&t, &ws::Transfers::verifyFinished, &loop, [&](bool matches) {
    outcome.ok = outcome.ok && matches;
    loop.quit();
  });
  const MidiClock::time_point begin = MidiClock::now();
  if (!start(t)) return outcome;
  loop.exec();
  outcome.time = MidiClock::now() - begin;
  outcome.stored = synth.Model().DumpsStored();
  outcome.dropped = synth.Model().DumpsDropped();
  outcome.smallestGap = synth.Model().SmallestDumpGap().value_or(MidiClock::duration::zero());
  return outcome;
}

void Print(const char* what, const Outcome& o, MidiClock::duration floor, double target) {
  if (!o.ok) {
    std::printf("%s did not finish\n", what);
    return;
  }
  std::printf("%s: %.1f ms, floor %.1f ms, ratio %.4f (target <= %.4f)\n", what, Ms(o.time), Ms(floor),
              Ms(o.time) / Ms(floor), target);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const auto byte = ws::kCableByteTime;
  const auto getAll = [](ws::Transfers& t) { return bool(t.StartGetAll()); };

  // Get All: the globals request, the 100 ms pause, then 200 x (14-byte request + 270-byte dump).
  const auto getAllFloor = 14 * byte + 100ms + 200 * (14 + 270) * byte;
  Print("Get All at cable speed", Measure({}, getAll), getAllFloor, 1.02);

  // Three lost requests each cost one retry interval of silence.
  ws::SynthFaults lost;
  lost.ignoredRequests = {10, 100, 150};
  const auto retry = ws::TransferTimings{}.retryInterval;
  const Outcome lostRun = Measure(lost, getAll);
  Print("Get All with 3 lost requests", lostRun, getAllFloor + 3 * retry,
        (1.02 * Ms(getAllFloor) + 3 * Ms(retry)) / Ms(getAllFloor + 3 * retry));

  // Set All: 200 x (270-byte dump + 80 ms pause).
  const auto setAllFloor = 200 * (270 * byte + 80ms);
  const Outcome set = Measure({}, [](ws::Transfers& t) { return bool(t.StartSetAll()); });
  Print("Set All at cable speed", set, setAllFloor, 1.05);
  std::printf("Set All: smallest gap the synthesizer saw between two dumps %.3f ms (must be >= 80), "
              "%d stored, %d dropped\n",
              Ms(set.smallestGap), set.stored, set.dropped);

  // Set All with verify: the writes, then 200 pair read-backs as a Get All asks for them.
  const auto verifyFloor = setAllFloor + 200 * (14 + 270) * byte;
  const Outcome verified = Measure({}, [](ws::Transfers& t) { return bool(t.StartSetAll(true)); });
  Print("Set All with verify", verified, verifyFloor, 1.05);

  for (const auto latency : {21ms, 43ms}) {
    char what[80];
    std::snprintf(what, sizeof what, "Get All, %d ms latency each way", static_cast<int>(latency.count()));
    Print(what, Measure({}, getAll, latency), getAllFloor, 1.05);
    std::snprintf(what, sizeof what, "Set All, %d ms latency each way", static_cast<int>(latency.count()));
    Print(what, Measure({}, [](ws::Transfers& t) { return bool(t.StartSetAll()); }, latency), setAllFloor, 1.05);
    std::snprintf(what, sizeof what, "Set All with verify, %d ms latency each way", static_cast<int>(latency.count()));
    Print(what, Measure({}, [](ws::Transfers& t) { return bool(t.StartSetAll(true)); }, latency), verifyFloor, 1.05);
  }
  return 0;
}
