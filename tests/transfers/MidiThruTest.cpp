// MIDI thru against the in-process synthesizer, with the emulated keyboard as the controller
// input: what passes and what does not, re-channelled to the test notes' channel; nothing left
// sounding when the controller input closes or the ports disconnect; a note played while a dump
// is on the cable follows that dump at once, ahead of the next, and the dumps arrive whole.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ws
