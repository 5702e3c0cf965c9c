// MIDI thru against the in-process synthesizer, with the emulated keyboard as the controller
// input: what passes and what does not, re-channelled to the test notes' channel; nothing left
// sounding when the controller input closes or the ports disconnect; a note played while a dump
// is on the cable follows that dump at once, ahead of the next, and the dumps arrive whole; a
// flood of more than the cable carries strands no note and holds a note after it up only briefly.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/EventLoop.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"
#include "sysex/Message.h"
#include "transfers/MidiThru.h"
#include "transfers/Session.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

class MidiThruTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.SetFlavour(Flavour::AStation);
    ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    ASSERT_TRUE(session.ConnectController(kEmulatedKeyboardPort));
  }
  SynthModel& Synth() { return synth.Model(); }
  void Play(Bytes bytes) { midi.PlayEmulatedKeyboard(bytes); }
  void Settle() {
    test::RunUntil([&] { return session.Queue().IsEmpty(); }, 5s);
    test::RunFor(30ms);
  }
  std::vector<Bytes> ShortSince(std::size_t from) {
    std::vector<Bytes> out;
    for (std::size_t i = from; i < Synth().MessagesReceived(); ++i) {
      if (Synth().Received()[i].size() <= 3) out.push_back(Synth().Received()[i]);
    }
    return out;
  }

  test::VirtualClock clock;
  MidiService midi{clock};
  Session session{midi};
  EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
  MidiThru thru{session, [] { return 2; }};
};

// Notes, pitch bend, the modulation wheel, channel aftertouch and the pedal pass, on channel 3
// (index 2) whatever channel the keyboard plays on; other messages stay behind.
TEST_F(MidiThruTest, ForwardsWhatAKeyboardPlaysOnTheTestNotesChannel) {
  const struct {
    const char* what;
    Bytes played;  // on channel 6
    Bytes expected;  // empty: not passed on
  } cases[] = {
      {"note on", {0x95, 60, 100}, {0x92, 60, 100}},
      {"note off", {0x85, 60, 40}, {0x82, 60, 40}},
      {"pitch bend", {0xE5, 0, 0x50}, {0xE2, 0, 0x50}},
      {"modulation wheel", {0xB5, 1, 90}, {0xB2, 1, 90}},
      {"channel aftertouch", {0xD5, 77}, {0xD2, 77}},
      {"sustain pedal", {0xB5, 64, 127}, {0xB2, 64, 127}},
      {"volume", {0xB5, 7, 100}, {}},
      {"program change", {0xC5, 12}, {}},
      {"polyphonic aftertouch", {0xA5, 60, 3}, {}},
      {"a note-off for a note never played", {0x85, 61, 0}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t before = Synth().MessagesReceived();
    Play(c.played);
    Settle();
    const std::vector<Bytes> got = ShortSince(before);
    EXPECT_EQ(got, c.expected.empty() ? std::vector<Bytes>{} : std::vector<Bytes>{c.expected});
  }
  // Running status: two notes in one stream, the second without its status byte.
  const std::size_t before = Synth().MessagesReceived();
  Play({0x95, 62, 90, 64, 91});
  Settle();
  EXPECT_EQ(ShortSince(before), (std::vector<Bytes>{{0x92, 62, 90}, {0x92, 64, 91}}));
}

// Held notes and a held pedal leave nothing sounding when the controller input closes and when
// the ports disconnect.
TEST_F(MidiThruTest, NothingSounds) {
  for (const bool disconnect : {false, true}) {
    SCOPED_TRACE(disconnect ? "Disconnect" : "the controller input closes");
    ASSERT_TRUE(session.ConnectController(kEmulatedKeyboardPort));
    if (!session.Midi().IsOutputOpen()) {
      ASSERT_EQ(session.Connect({}, kEmulatedAStationPort).error, "");
    }
    Play({0x90, 60, 100, 64, 100});
    Play({0xB0, 64, 127});
    Play({0x80, 64, 0});  // let go, but the pedal holds it
    Settle();
    ASSERT_EQ(Synth().HeldNotes().size(), 2u);
    if (disconnect) {
      session.Disconnect();
    } else {
      session.DisconnectController();
    }
    Settle();
    EXPECT_TRUE(Synth().HeldNotes().empty());
    EXPECT_TRUE(thru.Sounding().empty());
  }
}

// A note played while a dump is on the cable goes right after it, ahead of a dump that waits;
// every dump arrives whole and is stored.
TEST_F(MidiThruTest, ANoteWaitsOnlyForTheDumpOnTheCable) {
  synth.SetByteTime(kCableByteTime);
  AStation a, b;
  a.params.fill(0x11);
  b.params.fill(0x22);
  const std::size_t before = Synth().MessagesReceived();
  const int stored = Synth().DumpsStored();
  session.Queue().Send(ProgramDumpMessage(a, 120, Flavour::AStation));
  session.Queue().Send(ProgramDumpMessage(b, 121, Flavour::AStation));
  Play({0x90, 60, 100});
  ASSERT_TRUE(test::RunUntil([&] { return Synth().MessagesReceived() >= before + 3; }, 5s));
  const auto& got = Synth().Received();
  EXPECT_EQ(got[before].size(), kProgramDumpSize);
  EXPECT_EQ(got[before + 1], (Bytes{0x92, 60, 100}));
  EXPECT_EQ(got[before + 2].size(), kProgramDumpSize);
  EXPECT_EQ(Synth().DumpsStored(), stored + 2);
  EXPECT_EQ(Synth().Programs()[20].params, a.params);
  EXPECT_EQ(Synth().Programs()[21].params, b.params);
  Play({0x80, 60, 0});
  EXPECT_TRUE(test::RunUntil([&] { return Synth().HeldNotes().empty(); }, 2s));
}

// Far more than the cable carries, played faster than it leaves: every note that reached the
// synthesizer is let go, notes arrive in the order played, each value ends at the last one
// played, the musician hears of it once, and a note played after the flood waits behind no more
// than the small backlog, not behind all that was played.
TEST_F(MidiThruTest, AFloodStrandsNoNoteAndANoteAfterItWaitsOnlyBrieflyBehindIt) {
  synth.SetByteTime(kCableByteTime);
  int overruns = 0;
  QObject::connect(&thru, &MidiThru::controllerOverruns, [&] { ++overruns; });
  std::vector<Bytes> playedNotes;  // as they go out, on channel 3
  Bytes lastBend, lastTouch, lastWheel;
  const std::size_t before = Synth().MessagesReceived();
  for (int round = 0; round < 400; ++round) {
    const Byte key = static_cast<Byte>(36 + round % 48);
    Play({0x95, key, 100});
    playedNotes.push_back({0x92, key, 100});
    for (int i = 0; i < 12; ++i) {
      const Byte value = static_cast<Byte>((round * 12 + i) % 128);
      lastBend = {0xE5, 0, value};
      lastTouch = {0xD5, value};
      lastWheel = {0xB5, 1, value};
      Play(lastBend);
      Play(lastTouch);
      Play(lastWheel);
    }
    Play({0x85, key, 0});
    playedNotes.push_back({0x82, key, 0});
    QCoreApplication::processEvents();
  }
  const std::size_t floodEnd = Synth().MessagesReceived();
  Play({0x95, 90, 100});
  ASSERT_TRUE(test::RunUntil([&] { return Synth().HeldNotes().count({2, 90}) == 1; }, 10s));
  const std::size_t afterNote = Synth().MessagesReceived();
  Play({0x85, 90, 0});
  Settle();

  // At most the backlog (60 ms of the cable: 62 messages) and the note-offs it owes went first.
  EXPECT_LE(afterNote - floodEnd, 80u);
  EXPECT_TRUE(Synth().HeldNotes().empty());
  EXPECT_TRUE(thru.Sounding().empty());
  EXPECT_EQ(overruns, 1);
  const std::vector<Bytes> got = ShortSince(before);
  std::vector<Bytes> notes;
  std::copy_if(got.begin(), got.end(), std::back_inserter(notes), [](const Bytes& m) { return (m[0] & 0xE0) == 0x80; });
  ASSERT_FALSE(notes.empty());
  ASSERT_EQ(notes.back(), (Bytes{0x82, 90, 0}));
  notes.resize(notes.size() - 2);  // the note after the flood
  // Each note that went out is a later one of those played: a subsequence, in order.
  std::size_t at = 0;
  for (const Bytes& m : notes) {
    while (at < playedNotes.size() && playedNotes[at] != m) ++at;
    ASSERT_LT(at, playedNotes.size()) << "out of order: " << int(m[0]) << " " << int(m[1]);
    ++at;
  }
  const auto last = [&](Byte status, Byte controller) {
    const auto it = std::find_if(got.rbegin(), got.rend(), [&](const Bytes& m) {
      return m[0] == status && (status != 0xB2 || m[1] == controller);
    });
    return it == got.rend() ? Bytes{} : *it;
  };
  EXPECT_EQ(last(0xE2, 0), (Bytes{0xE2, 0, lastBend[2]}));
  EXPECT_EQ(last(0xD2, 0), (Bytes{0xD2, lastTouch[1]}));
  EXPECT_EQ(last(0xB2, 1), (Bytes{0xB2, 1, lastWheel[2]}));
}

// The window may be busy while a controller sends: beyond the thousand messages that wait for it
// values are dropped, the note-offs and the pedal let go are not.
TEST_F(MidiThruTest, NoteOffsPassABusyWindow) {
  Play({0x95, 60, 100, 62, 100, 64, 100});
  Play({0xB5, 64, 127});
  Settle();
  ASSERT_EQ(Synth().HeldNotes().size(), 3u);
  for (int i = 0; i < 2000; ++i) Play({0xD5, static_cast<Byte>(i % 128)});
  Play({0x85, 60, 0, 62, 0, 64, 0});
  Play({0xB5, 64, 0});
  Settle();
  EXPECT_TRUE(Synth().HeldNotes().empty());
}

}  // namespace
}  // namespace ws
