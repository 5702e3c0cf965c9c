// Live benchmark, offscreen, against the emulated synthesizer at cable speed (320 µs a byte, a
// current-sound dump 142 bytes: 45.4 ms). A value box of the window is changed 100 times at the
// pace of a mouse drag with Live on; for each pace it prints the dumps sent, how long after the
// last change the dump of the final state started on the cable (bound: one dump time, the dump
// that was on the cable then), and when it had fully arrived (bound: two dump times).
//
// Usage: live_bench

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>

#include "midi/EmulatedSynth.h"
#include "sysex/CableTime.h"
#include "sysex/SysEx.h"
#include "transfers/LiveSender.h"
#include "transfers/Session.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/CompactStyle.h"
#include "ui/common/CommandGate.h"
#include "ui/common/Preferences.h"
#include "ui/widgets/ValueBox.h"

namespace {

using ws::MidiClock;
using namespace std::chrono_literals;

double Ms(MidiClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

int CurrentSoundDumps(const ws::SynthModel& synth) {
  int n = 0;
  for (const ws::Bytes& m : synth.Received()) {
    if (m.size() > ws::kSysExHeaderSize && m[ws::kSysExHeaderSize] == ws::CurrentSoundDump) ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setStyle(new ws::ui::CompactStyle);
  QApplication::setFont(ws::ui::EditorFont());
  QTemporaryDir preferences;
  ws::ui::UsePreferencesFile(preferences.filePath(QStringLiteral("preferences.ini")));
  ws::MidiService midi;
  ws::Session session(midi);
  session.SetFlavour(ws::Flavour::AStation);
  ws::EmulatedSynth& synth = midi.Emulator(ws::Flavour::AStation);
  synth.SetByteTime(ws::kCableByteTime);
  ws::ui::Rooms rooms;
  ws::ui::MainWindow form(session, rooms);
  if (!session.Connect(ws::kEmulatedAStationPort, ws::kEmulatedAStationPort)) return 1;
  rooms.gate->Recheck();
  form.findChild<QToolButton*>(QStringLiteral("BtnLive"))->setChecked(true);
  auto* box = form.findChild<ws::ui::ValueBox*>(QStringLiteral("udVoiceLevel"));

  // When the last message handed to the port started and when it has left the cable.
  MidiClock::time_point handedAt{}, arrivedAt{};
  QObject::connect(&session.Queue(), &ws::OutgoingQueue::drained, [&] {
    handedAt = MidiClock::now();
    arrivedAt = midi.WireIdleAt();
  });

  const auto dumpTime = ws::CableTime(ws::kProgramDumpSize);
  std::printf("Live, 100 changes of a value box at cable speed (one dump %.1f ms):\n", Ms(dumpTime));
  bool ok = true;
  for (const auto pace : {2ms, 5ms, 8ms, 16ms}) {
    box->setValue(0);
    QEventLoop settle;
    QTimer::singleShot(200ms, &settle, &QEventLoop::quit);
    settle.exec();
    const int before = CurrentSoundDumps(synth.Model());
    int changes = 0;
    MidiClock::time_point lastChange{};
    QEventLoop loop;
    QTimer drag;
    drag.setTimerType(Qt::PreciseTimer);
    QObject::connect(&drag, &QTimer::timeout, [&] {
      box->setValue(++changes);
      lastChange = MidiClock::now();
      if (changes == 100) {
        drag.stop();
        QTimer::singleShot(200ms, &loop, &QEventLoop::quit);
      }
    });
    drag.start(pace);
    loop.exec();
    const bool holds = synth.Model().CurrentSound().params == session.Library().ProgramBuffer().params;
    const double wait = Ms(std::max(handedAt - lastChange, MidiClock::duration::zero()));
    const double arrival = Ms(arrivedAt - lastChange);
    ok = ok && holds && wait <= Ms(dumpTime) + 2.0;
    std::printf("  every %2lld ms: %3d dumps; final state on the cable %5.1f ms after the last change "
                "(bound %.1f), arrived after %5.1f ms (bound %.1f)%s\n",
                static_cast<long long>(pace.count()), CurrentSoundDumps(synth.Model()) - before, wait, Ms(dumpTime),
                arrival, 2 * Ms(dumpTime), holds ? "" : "; the synthesizer does NOT hold the final state");
  }
  return ok ? 0 : 1;
}
