// Our JACK ports against each other on a JACK server (midi_on_jack runs these on one; without a
// server they skip): each message arrives whole, in order, at the frame it was placed at. They
// are about the server's real time, so they stay on the steady clock, not a virtual one.
#include "platform/JackMidiPorts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "midi/MidiService.h"
#include "platform/MidiSystemWatch.h"
#include "support/EventLoop.h"
#include "support/FullJackClientTable.h"
#include "sysex/SysEx.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

struct Arrival {
  Bytes bytes;
  MidiTime at;
};

class JackPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    QuietMidiSystems();
    if (!JackServerRuns()) GTEST_SKIP() << "no JACK server runs";
    std::string error;
    input = JackMidiInput::Open("waystation-test-in", "in", [this](std::span<const Byte> b, MidiTime at) {
      const std::lock_guard lock(mutex);
      arrivals.push_back({Bytes(b.begin(), b.end()), at});
      arrived.notify_all();
    }, error);
    ASSERT_TRUE(input) << error;
    const std::string destination = "waystation-test-in:in";
    output = JackMidiOutput::Open("waystation-test-out", "out", &destination, error);
    ASSERT_TRUE(output) << error;
  }
  std::vector<Arrival> WaitFor(std::size_t count) {
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, 10s, [&] { return arrivals.size() >= count; });
    return arrivals;
  }

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Arrival> arrivals;
  std::unique_ptr<JackMidiInput> input;
  std::unique_ptr<JackMidiOutput> output;
};

// A SysEx message of `size` bytes whose body tells it apart.
Bytes Message(std::size_t size, int n) {
  Bytes m(size, static_cast<Byte>(n % 128));
  m.front() = 0xF0;
  m[1] = static_cast<Byte>(n / 128);
  m.back() = 0xF7;
  return m;
}

TEST_F(JackPorts, EachMessageArrivesWholeAtTheFrameItWasPlacedAt) {
  // Sizes that make records wrap round the ring's end more than once, moments several cycles
  // ahead and some within one cycle of each other.
  constexpr int kCount = 400;
  const MidiTime first = MidiClock::now() + 2 * output->PlacementLead();
  std::vector<MidiTime> due;
  std::vector<Bytes> sent;
  for (int n = 0; n < kCount; ++n) {
    due.push_back(first + n * 1300us);
    sent.push_back(Message(3 + (n * 37) % 300, n));
    // Handed over the lead ahead, as the outgoing queue does; the ring holds 64 KiB.
    while (MidiClock::now() < due.back() - output->PlacementLead() - 20ms) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(output->Send(sent.back(), due.back())) << n;
  }
  const std::vector<Arrival> got = WaitFor(kCount);
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
  int late = 0;
  for (int n = 0; n < kCount; ++n) {
    ASSERT_EQ(got[n].bytes, sent[n]) << n;
    // A frame is 21 µs at 48 kHz; the two readings of JACK's clock differ by a few.
    EXPECT_GE(got[n].at, due[n] - 100us) << n;
    if (got[n].at > due[n] + 100us) ++late;
  }
  // A sending thread held up past its lead on a loaded machine puts a few later.
  EXPECT_LE(late, kCount / 40);
}

TEST_F(JackPorts, AMessageWhoseMomentHasPassedGoesAtTheNextCycle) {
  const MidiTime handedOver = MidiClock::now();
  ASSERT_TRUE(output->Send(Message(10, 1), handedOver - 1s));
  const std::vector<Arrival> got = WaitFor(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, Message(10, 1));
  // At the next cycle, however late a busy machine runs it; a moment taken for one far ahead
  // would hold it for good.
  EXPECT_LT(got[0].at, handedOver + 1s);
}

// Two messages whose moments passed go in one late cycle, yet the second keeps its spacing after
// the first: a Set All's dumps never arrive closer than the synthesizer can store them.
TEST_F(JackPorts, ALateMessageKeepsItsSpacingAfterTheOneBefore) {
  const MidiTime past = MidiClock::now() - 1s;
  ASSERT_TRUE(output->Send(Message(270, 1), past, {}));
  ASSERT_TRUE(output->Send(Message(270, 2), past + 10ms, 60ms));
  const std::vector<Arrival> got = WaitFor(2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].bytes, Message(270, 2));
  // A frame is 21 µs at 48 kHz; the two readings of JACK's clock differ by a few.
  EXPECT_GE(got[1].at - got[0].at, 60ms - 100us);
}

// Under JACK a listing fails whenever no client can be made to list with (here a full client
// table, on a busy machine a server slow to answer): that says nothing about the ports open, and
// a look closes neither. JACK's notice that the synthesizer's ports left does, said once for
// both. midi_on_jack runs this case on a server; without one it skips.
TEST(MidiService, AFailedListingLosesNoJackPortAndThePortsLeavingDo) {
  QuietMidiSystems();
  if (!JackServerRuns()) GTEST_SKIP() << "no JACK server runs";
  std::string error;
  auto synthIn = JackMidiInput::Open("waystation-test-synth", "in", [](std::span<const Byte>, MidiTime) {}, error);
  ASSERT_TRUE(synthIn) << error;
  auto synthOut = JackMidiOutput::Open("waystation-test-synth", "out", nullptr, error);
  ASSERT_TRUE(synthOut) << error;
  const QString in = QString::fromStdString(synthOut->PortName());
  MidiService midi;
  QStringList lost;
  QObject::connect(&midi, &MidiService::portLost, &midi, [&](const QString& t) { lost << t; });
  ASSERT_EQ(midi.OpenInput(in).error, "");
  ASSERT_EQ(midi.OpenOutput(QStringLiteral("waystation-test-synth:in")).error, "");
  midi.LookAtPorts();
  {
    const test::FullJackClientTable full;
    ASSERT_GT(full.Clients(), 0u);
    EXPECT_FALSE(midi.InputNames().contains(in));  // the listing failed indeed
    midi.LookAtPorts();
    test::RunFor(300ms);
  }
  EXPECT_EQ(lost, QStringList{});
  EXPECT_TRUE(midi.IsInputOpen());
  EXPECT_TRUE(midi.IsOutputOpen());

  synthIn.reset();
  synthOut.reset();
  ASSERT_TRUE(test::RunUntil([&] { return !lost.isEmpty(); }, 10s));
  test::RunFor(300ms);
  EXPECT_EQ(lost, QStringList{QStringLiteral("MIDI input \"%1\" and output \"waystation-test-synth:in\" are gone").arg(in)});
  EXPECT_FALSE(midi.IsInputOpen());
  EXPECT_FALSE(midi.IsOutputOpen());
}

}  // namespace
}  // namespace ws
