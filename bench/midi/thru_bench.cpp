// How long a note from the controller input takes to reach the synthesizer's output port: from
// the moment the keyboard's bytes arrive (the driver thread's hand-over, here the emulated
// keyboard) to the moment the copy is handed to the output, at cable speed. Idle, and during a
// Live drag (a dump offered every 5 ms), when a note may wait for the dump on the cable (one
// current-sound dump takes 142 bytes x 320 us = 45.4 ms) but never for more. Prints the median
// and the 99th percentile of each; a shared machine's figures vary.
//
//   midi_thru_bench [NOTES]   (200 by default)

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "transfers/LiveSender.h"
#include "transfers/MidiThru.h"
#include "transfers/Session.h"

using namespace ws;
using Clock = std::chrono::steady_clock;

namespace {

struct Figures {
  double median = 0;
  double p99 = 0;
};

Figures Of(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

// Plays `notes` notes 20 ms apart; with `drag`, Live is offered an edit every 5 ms meanwhile.
std::vector<double> Measure(int notes, bool drag) {
  MidiService midi;
  Session session(midi);
  session.SetFlavour(Flavour::AStation);
  EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
  synth.SetByteTime(kCableByteTime);
  if (!session.Connect(kEmulatedAStationPort, kEmulatedAStationPort) || !session.ConnectController(kEmulatedKeyboardPort)) {
    std::fprintf(stderr, "midi_thru_bench: the emulated ports did not open\n");
    std::exit(1);
  }
  MidiThru thru(session, [] { return 0; });
  LiveSender live(session);
  AStation edit;
  std::vector<double> took;
  Clock::time_point lastOffer = Clock::now();
  for (int i = 0; i < notes; ++i) {
    const Clock::time_point pause = Clock::now() + std::chrono::milliseconds(20);
    while (Clock::now() < pause) {
      QCoreApplication::processEvents();
      if (drag && Clock::now() - lastOffer >= std::chrono::milliseconds(5)) {
        edit.params[10] = static_cast<Byte>((edit.params[10] + 1) % 128);
        live.Offer(edit);
        lastOffer = Clock::now();
      }
    }
    const std::size_t before = synth.Model().MessagesReceived();
    const Byte note = static_cast<Byte>(40 + i % 40);
    const Bytes on{0x90, note, 100};
    const Clock::time_point start = Clock::now();
    midi.PlayEmulatedKeyboard(on);
    for (;;) {
      QCoreApplication::processEvents();
      const auto& got = synth.Model().Received();
      if (std::any_of(got.begin() + static_cast<long>(before), got.end(), [&](const Bytes& m) { return m == on; })) break;
      if (drag && Clock::now() - lastOffer >= std::chrono::milliseconds(5)) {
        edit.params[10] = static_cast<Byte>((edit.params[10] + 1) % 128);
        live.Offer(edit);
        lastOffer = Clock::now();
      }
    }
    took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    midi.PlayEmulatedKeyboard(Bytes{0x80, note, 0});
  }
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int notes = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
  const Figures idle = Of(Measure(notes, false));
  std::printf("thru, idle:        median %.3f ms, 99th percentile %.3f ms (%d notes)\n", idle.median, idle.p99, notes);
  const Figures drag = Of(Measure(notes, true));
  std::printf("thru, Live drag:   median %.3f ms, 99th percentile %.3f ms (one dump on the cable: 45.4 ms)\n",
              drag.median, drag.p99);
  return 0;
}
