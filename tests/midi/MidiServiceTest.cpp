#include "midi/MidiService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

#include "support/EventLoop.h"
#include "midi/EmulatedSynth.h"
#include "midi/MidiPorts.h"
#include "platform/MidiSystemWatch.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

struct Received {
  explicit Received(MidiService& midi) {
    QObject::connect(&midi, &MidiService::sysExReceived, &midi,
                     [this](const QByteArray& m) { messages.push_back(m); });
  }
  std::vector<QByteArray> messages;
};

QByteArray AsQt(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

TEST(MidiService, OffersBothEmulatedPortsAndRefusesUnknownNames) {
  MidiService midi;
  const QStringList ins = midi.InputNames();
  const QStringList outs = midi.OutputNames();
  ASSERT_GE(ins.size(), 2);
  EXPECT_EQ(ins.mid(ins.size() - 2), (QStringList{kEmulatedAStationPort, kEmulatedKStationPort}));
  EXPECT_EQ(outs.mid(outs.size() - 2), (QStringList{kEmulatedAStationPort, kEmulatedKStationPort}));

  EXPECT_EQ(midi.OpenInput("No Such Port").error, "No MIDI input is called \"No Such Port\"");
  EXPECT_EQ(midi.OpenOutput("No Such Port").error, "No MIDI output is called \"No Such Port\"");
  EXPECT_FALSE(midi.IsInputOpen());
  EXPECT_FALSE(midi.IsOutputOpen());
  EXPECT_EQ(midi.SendSysEx(GlobalsRequestMessage(Flavour::AStation)).error, "No MIDI output is open");
}

TEST(MidiService, RequestToTheEmulatorAndReplyInPieces) {
  test::VirtualClock clock;
  MidiService midi{clock};
  midi.Emulator(Flavour::AStation).SetPieceSize(50);
  ASSERT_EQ(midi.OpenInput(kEmulatedAStationPort).error, "");
  ASSERT_EQ(midi.OpenOutput(kEmulatedAStationPort).error, "");
  Received got(midi);
  clock.AdvanceBy(1s);
  const MidiTime before = clock.Now();
  ASSERT_EQ(midi.SendSysEx(GlobalsRequestMessage(Flavour::AStation)).error, "");
  ASSERT_TRUE(test::RunUntil([&] { return !got.messages.empty(); }));
  EXPECT_EQ(got.messages, std::vector{AsQt(GlobalsDumpMessage(midi.Emulator(Flavour::AStation).Model().Globals(), Flavour::AStation))});
  EXPECT_GE(midi.LastInputActivity(), before);
}

TEST(MidiService, WireClockPacesMessagesAtCableSpeed) {
  test::VirtualClock clock;
  MidiService midi{clock};
  midi.Emulator(Flavour::AStation).SetByteTime(kCableByteTime);
  ASSERT_EQ(midi.OpenOutput(kEmulatedAStationPort).error, "");
  const Bytes dump = GlobalsDumpMessage(GlobalsRecord{}, Flavour::AStation);
  const MidiTime before = clock.Now();
  ASSERT_EQ(midi.SendSysEx(dump).error, "");
  const MidiTime first = midi.WireIdleAt();
  ASSERT_EQ(midi.SendSysEx(dump).error, "");
  EXPECT_EQ(first - before, 86400us);
  EXPECT_EQ(midi.WireIdleAt() - first, 86400us);  // the second starts when the first is out
}

// A slow MIDI system: each message reaches the synthesizer, and each reply reaches us, 20 ms
// late; the port hears when a request really arrived. A synthesizer busy while it sends drops
// the second of two requests sent back to back.
TEST(MidiService, LatencyEachWayAndRequestsDroppedWhileSending) {
  for (const bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy while sending" : "takes requests while sending");
    test::VirtualClock clock;
    MidiService midi{clock};
    EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
    synth.SetByteTime(kCableByteTime);
    synth.SetLatency(20ms);
    SynthFaults f;
    f.busyWhileSending = busy;
    synth.Model().SetFaults(f);
    ASSERT_EQ(midi.OpenInput(kEmulatedAStationPort).error, "");
    ASSERT_EQ(midi.OpenOutput(kEmulatedAStationPort).error, "");
    Received got(midi);
    const Bytes request = ProgramPairRequestMessage(0, 1, Flavour::AStation);
    const MidiTime before = clock.Now();
    ASSERT_EQ(midi.SendSysEx(request).error, "");
    const std::optional<MidiTime> reached = midi.ReachedAt(request, before);
    ASSERT_TRUE(reached.has_value());
    EXPECT_EQ(*reached - before, 20ms);
    // The second request starts arriving as the first one ends, while the reply goes out.
    ASSERT_EQ(midi.SendSysEx(ProgramPairRequestMessage(2, 1, Flavour::AStation)).error, "");
    ASSERT_TRUE(test::RunUntil([&] { return !got.messages.empty(); }));
    const auto firstReply = clock.Now() - before;
    EXPECT_EQ(firstReply, 20ms + 14 * kCableByteTime + 270 * kCableByteTime + 20ms);
    test::RunFor(300ms);
    EXPECT_EQ(got.messages.size(), busy ? 1u : 2u);
    EXPECT_EQ(synth.Model().RequestsDroppedWhileSending(), busy ? 1 : 0);
  }
}

TEST(MidiService, AtMostOneHundredMessagesWaitAndClosingDropsThem) {
  test::VirtualClock clock;
  MidiService midi{clock};
  ASSERT_EQ(midi.OpenInput(kEmulatedAStationPort).error, "");
  ASSERT_EQ(midi.OpenOutput(kEmulatedAStationPort).error, "");
  Received got(midi);
  // 150 replies fall due at once, before the UI thread takes any.
  for (int i = 0; i < 150; ++i) ASSERT_EQ(midi.SendSysEx(CurrentSoundRequestMessage(Flavour::AStation)).error, "");
  ASSERT_TRUE(test::RunUntil([&] { return got.messages.size() == 100; }));
  test::RunFor(50ms);
  EXPECT_EQ(got.messages.size(), 100u);
  EXPECT_EQ(midi.DroppedMessages(), 50u);

  // The first of three waiting replies closes the input: the other two are never handled.
  got.messages.clear();
  QObject::connect(&midi, &MidiService::sysExReceived, &midi, [&] { midi.CloseInput(); });
  for (int i = 0; i < 3; ++i) ASSERT_EQ(midi.SendSysEx(CurrentSoundRequestMessage(Flavour::AStation)).error, "");
  test::RunFor(100ms);
  EXPECT_EQ(got.messages.size(), 1u);
}

TEST(MidiService, AVanishedPortIsLostOnTheNextSend) {
  MidiService midi;
  midi.Emulator(Flavour::KStation).SetVanishAfter(1);
  ASSERT_EQ(midi.OpenOutput(kEmulatedKStationPort).error, "");
  QString lost;
  QObject::connect(&midi, &MidiService::outputLost, &midi, [&](const QString& t) { lost = t; });
  EXPECT_EQ(midi.SendSysEx(GlobalsRequestMessage(Flavour::KStation)).error, "");
  EXPECT_EQ(midi.SendSysEx(GlobalsRequestMessage(Flavour::KStation)).error, "Emulated K-Station is gone");
  EXPECT_EQ(lost, QStringLiteral("Emulated K-Station is gone"));
  EXPECT_FALSE(midi.IsOutputOpen());
  EXPECT_EQ(midi.OpenOutput(kEmulatedKStationPort).error, "Emulated K-Station is gone");
}

// The watch's look: a vanished port leaves the lists once, an open port that left them is closed
// and reported once, naming every port that went.
TEST(MidiService, ALookAtThePortsReportsAnOpenPortThatLeftTheListsOnce) {
  MidiService midi;
  QList<QStringList> changes;
  QStringList lost;
  QObject::connect(&midi, &MidiService::portsChanged, &midi,
                   [&](const QStringList& ins, const QStringList&) { changes << ins; });
  QObject::connect(&midi, &MidiService::portLost, &midi, [&](const QString& t) { lost << t; });
  ASSERT_EQ(midi.OpenInput(kEmulatedKStationPort).error, "");
  ASSERT_EQ(midi.OpenOutput(kEmulatedKStationPort).error, "");
  midi.LookAtPorts();  // the first look reports the lists
  midi.LookAtPorts();
  ASSERT_EQ(changes.size(), 1);
  EXPECT_TRUE(lost.isEmpty());
  changes.clear();

  midi.Emulator(Flavour::KStation).SetVanishAfter(0);
  midi.Emulator(Flavour::KStation).Receive(GlobalsRequestMessage(Flavour::KStation), MidiClock::now());  // the synthesizer goes
  midi.LookAtPorts();
  midi.LookAtPorts();
  ASSERT_EQ(changes.size(), 1);
  EXPECT_FALSE(changes[0].contains(kEmulatedKStationPort));
  EXPECT_TRUE(changes[0].contains(kEmulatedAStationPort));
  EXPECT_EQ(lost, QStringList{QStringLiteral(
                      "MIDI input \"Emulated K-Station\" and output \"Emulated K-Station\" are gone")});
  EXPECT_FALSE(midi.IsInputOpen());
  EXPECT_FALSE(midi.IsOutputOpen());

  // It comes back: the lists change again, nothing is lost.
  midi.Emulator(Flavour::KStation).SetVanishAfter(-1);
  midi.LookAtPorts();
  ASSERT_EQ(changes.size(), 2);
  EXPECT_TRUE(changes[1].contains(kEmulatedKStationPort));
  EXPECT_EQ(lost.size(), 1);
}

// The port watch lists ports on a thread of its own while the window opens ports. RtMidi is kept
// from writing on std::cerr meanwhile; overlapping looks and opens must still leave std::cerr as
// it was, or the program writes into a freed buffer when it ends. They seldom overlap without a
// JACK server, where opening a port opens a client; midi_on_jack runs this case on one.
TEST(MidiService, LooksAtThePortsFromManyThreadsLeaveStdErrAsItWas) {
  std::streambuf* const before = std::cerr.rdbuf();
  std::vector<std::thread> looks;
  for (int t = 0; t < 4; ++t) {
    looks.emplace_back([] {
      for (int i = 0; i < 12; ++i) {
        ListRtMidiPorts(i % 2 == 0);
        EXPECT_FALSE(OpenRtMidiOutput(QStringLiteral("No Such Port"), StopSink{}));
      }
    });
  }
  for (auto& look : looks) look.join();
  EXPECT_EQ(std::cerr.rdbuf(), before);
}

// A lister whose looks hang, as libjack's client close sometimes does for good, until let go.
class HangingLister {
 public:
  // Looks numbered below `hang` (counting from 0) hang; the later ones answer {"Later"}.
  explicit HangingLister(int hang) : hang_(hang) {}
  ~HangingLister() { LetGo(); }
  MidiService::PortLister Lister() {
    return [this](bool inputs) {
      const int look = inputs ? started_.fetch_add(1) : -1;  // a look lists the inputs first
      if (look >= 0 && look < hang_) {
        inside_.fetch_add(1);
        std::unique_lock lock(mutex_);
        letGo_.wait(lock, [&] { return free_; });
        inside_.fetch_sub(1);
        return PortListing{{QStringLiteral("Earlier")}, true};
      }
      return PortListing{{QStringLiteral("Later")}, true};
    };
  }
  void LetGo() {
    {
      const std::lock_guard lock(mutex_);
      free_ = true;
    }
    letGo_.notify_all();
  }
  int Started() const { return started_.load(); }
  int Inside() const { return inside_.load(); }

 private:
  const int hang_;
  std::atomic<int> started_{0};
  std::atomic<int> inside_{0};
  std::mutex mutex_;
  std::condition_variable letGo_;
  bool free_ = false;
};

// A look that never comes back is left behind after a while: the lists go on following the ports
// and the old look's lists, should it come back, are not taken for news. A server that holds
// every look costs a few threads, not one a tick.
TEST(MidiService, TheWatchLeavesALookThatHangsBehind) {
  {
    HangingLister hanging(1);
    MidiService midi;
    midi.ListPortsWith(hanging.Lister());
    QList<QStringList> changes;
    QObject::connect(&midi, &MidiService::portsChanged, &midi,
                     [&](const QStringList& ins, const QStringList&) { changes << ins; });
    midi.WatchPorts(2ms);
    ASSERT_TRUE(test::RunUntil([&] { return !changes.isEmpty(); }));
    EXPECT_EQ(changes[0].first(), QStringLiteral("Later"));
    hanging.LetGo();
    ASSERT_TRUE(test::RunUntil([&] { return hanging.Inside() == 0; }));
    test::RunFor(50ms);  // the old look's lists arrive, and are dropped
    EXPECT_EQ(changes.size(), 1);
  }
  {
    HangingLister hanging(1000);
    MidiService midi;
    midi.ListPortsWith(hanging.Lister());
    midi.WatchPorts(1ms);
    ASSERT_TRUE(test::RunUntil([&] { return hanging.Started() == 4; }));
    test::RunFor(200ms);  // some hundred ticks
    EXPECT_EQ(hanging.Started(), 4);
    hanging.LetGo();
    ASSERT_TRUE(test::RunUntil([&] { return hanging.Inside() == 0; }));
  }
}

}  // namespace
}  // namespace ws
