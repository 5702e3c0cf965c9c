/*
 * Hands SysEx messages straight to a SynthModel with times the test makes up, so no port, clock or
 * event loop takes part. Receive gives back the replies as a list, which is empty for a message
 * the model ignores. Expected replies are built from the model's own programs and globals, so the
 * cases check which record and number it picks. The counters it keeps show what was stored,
 * dropped or answered.
 */
#include "midi/SynthModel.h"

#include <gtest/gtest.h>

#include <set>

#include "model/Flavour.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

const MidiTime t0{};

// The message starts and ends at one moment. The store time case calls Receive itself because it
// needs the two apart.
std::vector<Bytes> Send(SynthModel& synth, const Bytes& m, MidiTime at = t0) {
  return synth.Receive(m, at, at);
}

TEST(SynthModel, AnswersEachRequestWithItsDump) {
  SynthModel synth(Flavour::AStation);
  const auto& p = synth.Programs();
  EXPECT_EQ(Send(synth, CurrentSoundRequestMessage(Flavour::AStation)),
            std::vector<Bytes>{CurrentSoundDumpMessage(synth.CurrentSound(), Flavour::AStation)});
  // Programs are numbered from 100, so 257 is at index 157.
  EXPECT_EQ(Send(synth, ProgramRequestMessage(257, Flavour::AStation)),
            std::vector<Bytes>{ProgramDumpMessage(p[157], 257, Flavour::AStation)});
  // A pair request for an odd number answers the pair that starts below it.
  EXPECT_EQ(Send(synth, FrameSysEx(Bytes{0x42, 0, 8, 6, 2, 57}, Flavour::AStation)),
            std::vector<Bytes>{ProgramPairDumpMessage(p[156], p[157], 56, 2, Flavour::AStation)});
  // The second number counts hundreds from 1: (4 - 1) * 100 + 98 = 398, the last pair.
  EXPECT_EQ(Send(synth, ProgramPairRequestMessage(98, 4, Flavour::AStation)),
            std::vector<Bytes>{ProgramPairDumpMessage(p[398], p[399], 98, 4, Flavour::AStation)});
  EXPECT_EQ(Send(synth, GlobalsRequestMessage(Flavour::AStation)),
            std::vector<Bytes>{GlobalsDumpMessage(synth.Globals(), Flavour::AStation)});
  EXPECT_EQ(synth.RepliesSent(), 5);
}

TEST(SynthModel, IgnoresWhatItsDeviceWouldNotTake) {
  SynthModel synth(Flavour::KStation);
  Bytes highByte = ProgramRequestMessage(100, Flavour::KStation);
  highByte[12] = 0x80;
  Bytes shortRequest = GlobalsRequestMessage(Flavour::KStation);
  shortRequest.erase(shortRequest.begin() + 12);
  const Bytes cases[] = {
      GlobalsRequestMessage(Flavour::AStation),          // the A-Station's device byte
      highByte, shortRequest,
      ProgramRequestMessage(500, Flavour::KStation),     // no such program
      ProgramPairRequestMessage(0, 0, Flavour::KStation),
      {0x90, 0x3C, 0x40},
  };
  for (const Bytes& m : cases) EXPECT_TRUE(Send(synth, m).empty());
  // An ignored message still counts as received, even the note message.
  EXPECT_EQ(synth.MessagesReceived(), std::size(cases));
}

TEST(SynthModel, StoresEveryDump) {
  SynthModel synth(Flavour::AStation);
  AStation a, b;
  a.params.fill(0x11);
  b.params.fill(0x22);
  GlobalsRecord g;
  g.bytes.fill(0x33);
  // All four dumps come at t0 and all are stored: without SetStoreTime the model has no busy time.
  Send(synth, CurrentSoundDumpMessage(a, Flavour::AStation));
  Send(synth, ProgramDumpMessage(b, 318, Flavour::AStation));
  Send(synth, ProgramPairDumpMessage(a, b, 98, 4, Flavour::AStation));
  Send(synth, GlobalsDumpMessage(g, Flavour::AStation));
  EXPECT_EQ(synth.CurrentSound().params, a.params);
  EXPECT_EQ(synth.Programs()[218].params, b.params);
  EXPECT_EQ(synth.Programs()[398].params, a.params);
  EXPECT_EQ(synth.Programs()[399].params, b.params);
  EXPECT_EQ(synth.Globals(), g);
  EXPECT_EQ(synth.DumpsStored(), 4);
}

TEST(SynthModel, DropsADumpThatArrivesWithinTheStoreTime) {
  SynthModel synth(Flavour::AStation);
  synth.SetStoreTime(80ms);
  AStation x;
  x.params.fill(0x7F);
  const Bytes dump = ProgramDumpMessage(x, 100, Flavour::AStation);
  synth.Receive(dump, t0, t0 + 45ms);
  synth.Receive(dump, t0 + 45ms + 79ms, t0 + 170ms);  // too soon: dropped, still busy
  synth.Receive(dump, t0 + 45ms + 80ms, t0 + 200ms);  // 80 ms after the stored one ended
  // The wait runs from the end of the stored dump at 45 ms, and a gap of exactly the store time is
  // enough. The dropped dump lasts until 170 ms, past the third one's start at 125 ms, yet does
  // not begin a new wait.
  EXPECT_EQ(synth.DumpsStored(), 2);
  EXPECT_EQ(synth.DumpsDropped(), 1);
  // The gap before the dropped dump counts too: 79 ms against 80 ms.
  EXPECT_EQ(synth.SmallestDumpGap(), std::chrono::nanoseconds(79ms));
}

TEST(SynthModel, Faults) {
  SynthModel synth(Flavour::AStation);
  const auto& p = synth.Programs();
  SynthFaults f;
  // Replies are counted from 0, so each fault hits one of the first three and the order of the
  // sends below matters.
  f.wrongProgramReply = 0;
  f.wrongProgramOffset = 40;
  f.corruptReply = 1;
  f.corruptOffset = 20;
  f.cutReply = 2;
  f.cutLength = 60;
  f.answerLimit = 3;
  synth.SetFaults(f);
  const Bytes request = ProgramPairRequestMessage(0, 1, Flavour::AStation);
  EXPECT_EQ(Send(synth, request), std::vector<Bytes>{ProgramPairDumpMessage(p[40], p[41], 40, 1, Flavour::AStation)});
  Bytes corrupt = ProgramPairDumpMessage(p[0], p[1], 0, 1, Flavour::AStation);
  corrupt[20] = 0x80;
  EXPECT_EQ(Send(synth, request), std::vector<Bytes>{corrupt});
  const auto cut = Send(synth, request);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].size(), 60u);
  // The cut reply still ends like a whole message; only its length gives it away.
  EXPECT_EQ(cut[0].back(), kSysExEnd);
  EXPECT_TRUE(Send(synth, request).empty());  // the answer limit
}

TEST(SynthModel, StoredProgramsAreDeterministicVariedAndSevenBit) {
  std::set<std::array<Byte, kParamCount>> distinct;
  for (int program = kFirstProgram; program <= kLastProgram; ++program) {
    const AStation a = EmulatedProgram(program);
    EXPECT_EQ(a, EmulatedProgram(program));
    for (Byte b : a.params) ASSERT_LT(b, 0x80);
    distinct.insert(a.params);
  }
  // No two programs are alike, so a test that gets the wrong one cannot pass by luck.
  EXPECT_EQ(distinct.size(), 400u);
}

}  // namespace
}  // namespace ws
