// A controller that floods thru: 15,000 messages a second (notes, pitch bend, aftertouch and the
// wheel) for 10 s of real time through the emulated keyboard to the emulated synthesizer at cable
// speed, which carries about a thousand short messages a second. Prints what reached the
// synthesizer (note-ons, the note-offs they owed, the notes left sounding), how long a note
// played after the flood took to go on the cable, the most messages thru and the queue held, and
// the process's peak memory. A shared machine's figures vary.
//
//   midi_thru_flood_bench [SECONDS] [MESSAGES_A_SECOND]   (10 and 15000 by default)

#include <QCoreApplication>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "transfers/MidiThru.h"
#include "transfers/Session.h"

using namespace ws;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int rate = argc > 2 ? std::max(1000, std::atoi(argv[2])) : 15000;
  const int perTick = rate / 1000;  // a tick is a millisecond

  MidiService midi;
  Session session(midi);
  session.SetFlavour(Flavour::AStation);
  EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
  synth.SetByteTime(kCableByteTime);
  if (!session.Connect(kEmulatedAStationPort, kEmulatedAStationPort) || !session.ConnectController(kEmulatedKeyboardPort)) {
    std::fprintf(stderr, "midi_thru_flood_bench: the emulated ports did not open\n");
    return 1;
  }
  MidiThru thru(session, [] { return 0; });
  bool told = false;
  QObject::connect(&thru, &MidiThru::controllerOverruns, [&] { told = true; });

  // Each tick: a note-on, the note-off of the note three ticks before, and values.
  const auto keyOf = [](long tick) { return static_cast<Byte>(36 + tick % 48); };
  long notesPlayed = 0;
  std::size_t mostWaiting = 0;
  const Clock::time_point start = Clock::now();
  const long ticks = seconds * 1000L;
  for (long tick = 0; tick < ticks; ++tick) {
    while (Clock::now() < start + std::chrono::milliseconds(tick)) QCoreApplication::processEvents();
    midi.PlayEmulatedKeyboard(Bytes{0x90, keyOf(tick), 100});
    ++notesPlayed;
    for (int i = 0; i < perTick - 2; ++i) {
      const auto value = static_cast<Byte>((tick + i) % 128);
      switch (i % 3) {
        case 0: midi.PlayEmulatedKeyboard(Bytes{0xE0, 0, value}); break;
        case 1: midi.PlayEmulatedKeyboard(Bytes{0xD0, value}); break;
        default: midi.PlayEmulatedKeyboard(Bytes{0xB0, 1, value}); break;
      }
    }
    if (tick >= 3) midi.PlayEmulatedKeyboard(Bytes{0x80, keyOf(tick - 3), 0});
    mostWaiting = std::max(mostWaiting, session.Queue().Waiting());
  }
  for (long tick = std::max(0L, ticks - 3); tick < ticks; ++tick) midi.PlayEmulatedKeyboard(Bytes{0x80, keyOf(tick), 0});
  const double floodSeconds = std::chrono::duration<double>(Clock::now() - start).count();

  // A note after the flood: from its bytes arriving to its going on the cable.
  const Bytes after{0x90, 100, 100};
  std::size_t looked = synth.Model().MessagesReceived();
  const Clock::time_point played = Clock::now();
  midi.PlayEmulatedKeyboard(after);
  bool arrived = false;
  while (!arrived && Clock::now() - played < std::chrono::seconds(300)) {
    QCoreApplication::processEvents();
    const auto& got = synth.Model().Received();
    for (; looked < got.size() && !arrived; ++looked) arrived = got[looked] == after;
  }
  const double delayMs = std::chrono::duration<double, std::milli>(Clock::now() - played).count();
  midi.PlayEmulatedKeyboard(Bytes{0x80, 100, 0});
  const Clock::time_point settle = Clock::now();
  while (!session.Queue().IsEmpty() || thru.Backlog() > 0 || Clock::now() - settle < std::chrono::milliseconds(200)) {
    QCoreApplication::processEvents();
  }

  long ons = 0, offs = 0, values = 0;
  for (const Bytes& m : synth.Model().Received()) {
    const Byte kind = m[0] & 0xF0;
    if (kind == 0x90 && m[2] > 0) ++ons;
    else if (kind == 0x80 || kind == 0x90) ++offs;
    else if (m.size() <= 3) ++values;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("flood: %ld messages in %.2f s (%d a second), %ld notes\n", ticks * perTick, floodSeconds, rate, notesPlayed + 1);
  std::printf("reached the synthesizer: %ld note-ons, %ld note-offs, %ld values\n", ons, offs, values);
  std::printf("notes left sounding: %zu\n", synth.Model().HeldNotes().size());
  std::printf("a note after the flood went on the cable after %.1f ms%s\n", delayMs, arrived ? "" : " (never arrived)");
  std::printf("most waiting: %zu in thru's backlog, %zu in the outgoing queue\n", thru.MostBacklog(), mostWaiting);
  std::printf("peak memory: %ld KB; told the controller outruns the cable: %s\n", usage.ru_maxrss, told ? "yes" : "no");
  return 0;
}
