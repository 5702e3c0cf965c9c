// Get All and Set All against the in-process synthesizer at cable speed (320 µs a byte both
// ways, 80 ms store time), timed against what the cable alone needs.

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdio>

#include "midi/EmulatedSynth.h"
#include "midi/Session.h"

namespace {

using namespace std::chrono_literals;
using ws::MidiClock;

double Ms(MidiClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ws::MidiService midi;
  ws::Session session(midi);
  session.SetFlavour(0);
  ws::EmulatedSynth& synth = midi.Emulator(0);
  synth.SetByteTime(ws::kCableByteTime);
  synth.Model().SetStoreTime(80ms);
  if (!session.Connect(ws::kEmulatedAStationPort, ws::kEmulatedAStationPort).isEmpty()) return 1;

  QEventLoop loop;
  bool ok = false;
  QObject::connect(&session.transfers(), &ws::Transfers::getAllFinished, &loop, [&] { ok = true; loop.quit(); });
  QObject::connect(&session.transfers(), &ws::Transfers::getAllStalled, &loop, [&] { loop.quit(); });
  QObject::connect(&session.transfers(), &ws::Transfers::setAllFinished, &loop, [&](bool c) { ok = c; loop.quit(); });

  // Get All: the globals request, the 100 ms pause, then 200 x (14-byte request + 270-byte dump).
  const auto byte = ws::kCableByteTime;
  const auto getAllFloor = 14 * byte + 100ms + 200 * (14 + 270) * byte;
  MidiClock::time_point start = MidiClock::now();
  if (!session.transfers().StartGetAll()) return 1;
  loop.exec();
  const auto getAllTime = MidiClock::now() - start;
  if (!ok) {
    std::printf("Get All did not finish\n");
    return 1;
  }
  std::printf("Get All at cable speed: %.1f ms, wire floor %.1f ms, ratio %.4f (target <= 1.02)\n",
              Ms(getAllTime), Ms(getAllFloor), Ms(getAllTime) / Ms(getAllFloor));

  // Set All: 200 x (270-byte dump + 80 ms pause).
  const auto setAllFloor = 200 * (270 * byte + 80ms);
  const int storedBefore = synth.Model().DumpsStored();
  ok = false;
  start = MidiClock::now();
  if (!session.transfers().StartSetAll()) return 1;
  loop.exec();
  const auto setAllTime = MidiClock::now() - start;
  if (!ok) {
    std::printf("Set All did not finish\n");
    return 1;
  }
  const auto gap = synth.Model().SmallestDumpGap().value_or(MidiClock::duration::zero());
  std::printf("Set All at cable speed: %.1f ms, floor %.1f ms, ratio %.4f (target <= 1.02)\n",
              Ms(setAllTime), Ms(setAllFloor), Ms(setAllTime) / Ms(setAllFloor));
  std::printf("Set All: smallest gap the synthesizer saw between two dumps %.3f ms (must be >= 80), "
              "%d stored, %d dropped\n",
              Ms(gap), synth.Model().DumpsStored() - storedBefore, synth.Model().DumpsDropped());
  return 0;
}
