// Get All and Set All against the in-process synthesizer at cable speed (320 µs a byte both
// ways, 80 ms store time), timed against what the cable alone needs: plain, with three lost
// requests, and Set All with its read-back verify; then the reads again behind a slow MIDI
// system that delivers every message 21 and 43 ms late each way, the same through a port that
// places each message at its moment (as our JACK output does at its frame, 21.3 ms cycles), and
// Get All asking for the next pairs while the synthesizer still sends.

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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
                std::chrono::milliseconds latency, bool askWhileSending, bool placed) {
  ws::MidiService midi;
  ws::Session session(midi);
  session.SetFlavour(ws::Flavour::AStation);
  ws::TransferTimings timings;
  timings.askWhileSending = askWhileSending;
  session.Transfers().SetTimings(timings);
  ws::EmulatedSynth& synth = midi.Emulator(ws::Flavour::AStation);
  synth.SetByteTime(ws::kCableByteTime);
  synth.SetLatency(latency);
  if (placed) synth.SetPlacementLead(std::chrono::microseconds(21333) + 3ms);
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

void Print(const std::string& what, const Outcome& o, MidiClock::duration floor, double target, bool writes) {
  if (!o.ok) {
    std::printf("%s did not finish\n", what.c_str());
    return;
  }
  std::printf("%s: %.1f ms, floor %.1f ms, ratio %.4f (target <= %.4f)\n", what.c_str(), Ms(o.time), Ms(floor),
              Ms(o.time) / Ms(floor), target);
  if (writes) {
    std::printf("  smallest gap the synthesizer saw between two dumps %.3f ms (must be >= 80), %d stored, %d dropped\n",
                Ms(o.smallestGap), o.stored, o.dropped);
  }
}

}  // namespace

// With an argument, only the figures whose name contains it ("latency", "Set All").
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::string only = argc > 1 ? argv[1] : "";
  const auto byte = ws::kCableByteTime;
  const auto getAll = [](ws::Transfers& t) { return bool(t.StartGetAll()); };
  const auto setAll = [](ws::Transfers& t) { return bool(t.StartSetAll()); };
  const auto setAllVerified = [](ws::Transfers& t) { return bool(t.StartSetAll(true)); };

  // Get All: the globals request, the 100 ms pause, then 200 x (14-byte request + 270-byte dump).
  const auto getAllFloor = 14 * byte + 100ms + 200 * (14 + 270) * byte;
  // Set All: 200 x (270-byte dump + 80 ms pause).
  const auto setAllFloor = 200 * (270 * byte + 80ms);
  // Set All with verify: the writes, then 200 pair read-backs as a Get All asks for them.
  const auto verifyFloor = setAllFloor + 200 * (14 + 270) * byte;
  // Three lost requests each cost one retry interval of silence.
  ws::SynthFaults lost;
  lost.ignoredRequests = {10, 100, 150};
  const auto retry = ws::TransferTimings{}.retryInterval;

  struct Case {
    std::string what;
    ws::SynthFaults faults;
    std::function<bool(ws::Transfers&)> start;
    MidiClock::duration floor;
    double target;
    bool writes = false;
    std::chrono::milliseconds latency{};
    bool askWhileSending = false;
    bool placed = false;
  };
  std::vector<Case> cases = {
      {"Get All at cable speed", {}, getAll, getAllFloor, 1.02},
      {"Get All with 3 lost requests", lost, getAll, getAllFloor + 3 * retry,
       (1.02 * Ms(getAllFloor) + 3 * Ms(retry)) / Ms(getAllFloor + 3 * retry)},
      {"Set All at cable speed", {}, setAll, setAllFloor, 1.05, true},
      {"Set All with verify", {}, setAllVerified, verifyFloor, 1.05, true},
  };
  for (const auto latency : {21ms, 43ms}) {
    const std::string each = ", " + std::to_string(latency.count()) + " ms latency each way";
    cases.push_back({"Get All" + each, {}, getAll, getAllFloor, 1.05, false, latency});
    cases.push_back({"Set All" + each, {}, setAll, setAllFloor, 1.05, true, latency});
    cases.push_back({"Set All with verify" + each, {}, setAllVerified, verifyFloor, 1.05, true, latency});
  }
  for (const auto latency : {21ms, 43ms}) {
    const std::string back = ", placed, " + std::to_string(latency.count()) + " ms latency back";
    cases.push_back({"Get All" + back, {}, getAll, getAllFloor, 1.05, false, latency, false, true});
    cases.push_back({"Set All with verify" + back, {}, setAllVerified, verifyFloor, 1.05, true, latency, false, true});
  }
  // Asking while the synthesizer sends, its output cable alone sets the pace: the globals, the
  // pause, then 200 pair dumps back to back.
  const auto overlapFloor = 14 * byte + 100ms + (14 + 200 * 270) * byte;
  for (const auto latency : {0ms, 43ms}) {
    const std::string each = ", " + std::to_string(latency.count()) + " ms latency each way";
    cases.push_back({"Get All asking while the synthesizer sends" + each, {}, getAll, overlapFloor, 1.05, false,
                     latency, true});
  }
  for (const Case& c : cases) {
    if (c.what.find(only) == std::string::npos) continue;
    Print(c.what, Measure(c.faults, c.start, c.latency, c.askWhileSending, c.placed), c.floor, c.target, c.writes);
  }
  return 0;
}
