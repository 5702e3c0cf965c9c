// The session engine against the in-process synthesizer, without cable timing unless timing is
// the point.
#include "transfers/Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "support/EventLoop.h"
#include "midi/EmulatedSynth.h"
#include "model/Flavour.h"

namespace ws {
namespace {

using namespace std::chrono_literals;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session.SetFlavour(Flavour::AStation);
    TransferTimings t;
    t.replyTimeout = 300ms;
    t.retryInterval = 100ms;
    session.Transfers().SetTimings(t);
    QObject::connect(&session.Transfers(), &Transfers::verifyFinished, [this](bool, const QString& r) { verifies << r; });
    QObject::connect(&session.Transfers(), &Transfers::progressChanged, [this](int v) { progress.push_back(v); });
    QObject::connect(&session.Transfers(), &Transfers::errorOccurred, [this](const QString& e) { errors << e; });
    QObject::connect(&session.Transfers(), &Transfers::getAllStalled, [this](const QString& s) { stalls << s; });
    QObject::connect(&session.Transfers(), &Transfers::getAllFinished, [this] { ++finished; });
    QObject::connect(&session.Transfers(), &Transfers::setAllFinished, [this](bool c) { setAllResults.push_back(c); });
    QObject::connect(&session.Library(), &Library::bufferChanged, [this] { ++shown; });
    ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
  }

  std::vector<Bytes> Received(Byte type) const {
    std::vector<Bytes> out;
    for (const Bytes& m : synth.Model().Received()) {
      if (m.size() > 7 && m[0] == kSysExStart && m[7] == type) out.push_back(m);
    }
    return out;
  }
  bool SlotsMatchSynth(int from, int to) const {
    for (int s = from; s < to; ++s) {
      if (session.Library().Slot(s).params != synth.Model().Programs()[s].params) return false;
    }
    return true;
  }
  bool RunGetAll() {
    return test::RunUntil([&] { return finished > 0 || !stalls.isEmpty() || !errors.isEmpty(); });
  }

  test::VirtualClock clock;
  MidiService midi{clock};
  Session session{midi};
  EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
  std::vector<int> progress;
  QStringList errors, stalls, verifies;
  std::vector<bool> setAllResults;
  int finished = 0, shown = 0;
};

TEST_F(SessionTest, FullGetAll) {
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(errors.isEmpty());
  const auto& received = synth.Model().Received();
  ASSERT_EQ(received.size(), 201u);
  EXPECT_EQ(received[0], GlobalsRequestMessage(Flavour::AStation));
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(received[1 + i], ProgramPairRequestMessage((2 * i) % 100, (2 * i) / 100 + 1, Flavour::AStation)) << i;
  }
  EXPECT_EQ(Bytes(received[51].begin() + 7, received[51].end() - 1),
            (Bytes{0x42, 0x00, 0x08, 0x06, 0x02, 0x00}));  // slot 100 is bank 2, number 0
  std::vector<int> expected;
  for (int v = 2; v <= 400; v += 2) expected.push_back(v);
  expected.push_back(0);
  EXPECT_EQ(progress, expected);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  EXPECT_EQ(session.Library().Globals(), synth.Model().Globals());
  EXPECT_EQ(session.Library().ProgramBuffer(), session.Library().Slot(0));
  EXPECT_EQ(session.Transfers().GetAllCursor(), 0);
  EXPECT_EQ(session.Transfers().GetAllStatus(), GetAllState::Idle);
  EXPECT_EQ(shown, 1);
}

TEST_F(SessionTest, PairNinetyNineAndOneHundredAsksForBankTwoNumberZeroAgain) {
  // Asked for slot 100 (reply 51), the synthesizer answers the pair 99/100 (programs 199, 200).
  SynthFaults f;
  f.wrongProgramReply = 51;
  f.wrongProgramOffset = -1;
  synth.Model().SetFaults(f);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  const auto requests = Received(ProgramPairRequest);
  ASSERT_EQ(requests.size(), 201u);
  EXPECT_EQ(requests[50], ProgramPairRequestMessage(0, 2, Flavour::AStation));
  EXPECT_EQ(requests[51], ProgramPairRequestMessage(0, 2, Flavour::AStation));  // cursor 101, lowest bit cleared
  EXPECT_EQ(requests[52], ProgramPairRequestMessage(2, 2, Flavour::AStation));
  EXPECT_EQ(std::vector<int>(progress.begin() + 49, progress.begin() + 52),
            (std::vector<int>{100, 101, 102}));
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

TEST_F(SessionTest, SilenceAtProgramNStopsGetAllAndResumeFinishesIt) {
  SynthFaults f;
  f.answerLimit = 1 + 37;  // the globals and 37 pairs
  synth.Model().SetFaults(f);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(stalls, QStringList{"Get All stopped at program 174: no reply from the synthesizer after asking 3 times"});
  EXPECT_EQ(session.Transfers().GetAllStatus(), GetAllState::Stalled);
  EXPECT_EQ(session.Transfers().GetAllCursor(), 74);
  EXPECT_TRUE(SlotsMatchSynth(0, 74));
  EXPECT_FALSE(SlotsMatchSynth(74, 76));
  const auto asked = Received(ProgramPairRequest);
  ASSERT_EQ(asked.size(), 40u);  // the last request and its two repeats
  EXPECT_EQ(asked[38], asked[37]);
  EXPECT_EQ(asked[39], asked[37]);

  synth.Model().SetFaults({});
  ASSERT_TRUE(session.Transfers().ResumeGetAll());
  ASSERT_TRUE(test::RunUntil([&] { return finished > 0 || stalls.size() > 1; }));
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  EXPECT_EQ(Received(ProgramPairRequest).size(), 203u);
}

// A Get All that stopped before the global settings came asks for them again when resumed.
TEST_F(SessionTest, AStallAtTheGlobalSettingsResumesWithThem) {
  synth.Model().Globals().bytes[1] = 5;
  ASSERT_NE(session.Library().Globals(), synth.Model().Globals());
  SynthFaults f;
  f.answerLimit = 0;
  synth.Model().SetFaults(f);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  ASSERT_EQ(stalls.size(), 1);
  EXPECT_TRUE(stalls[0].startsWith("Get All stopped at the global settings"));

  synth.Model().SetFaults({});
  ASSERT_TRUE(session.Transfers().ResumeGetAll());
  ASSERT_TRUE(test::RunUntil([&] { return finished > 0 || stalls.size() > 1; }));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(session.Library().Globals(), synth.Model().Globals());
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

TEST_F(SessionTest, RowStatesAfterAStalledGetAllThenResumeOrGetMissing) {
  enum class Then { Resume, GetMissing };
  for (const Then then : {Then::Resume, Then::GetMissing}) {
    SCOPED_TRACE(then == Then::Resume ? "resume" : "get missing");
    MidiService other{clock};
    Session s(other);
    s.SetFlavour(Flavour::AStation);
    s.Transfers().SetTimings(session.Transfers().Timings());
    SynthModel& model = other.Emulator(Flavour::AStation).Model();
    // The library holds what the synthesizer holds in slots 0..9 and 200..209 only.
    for (int slot : {0, 200}) {
      for (int i = slot; i < slot + 10; ++i) s.Library().SetSlot(i, model.Programs()[i]);
    }
    SynthFaults f;
    f.answerLimit = 1 + 37;  // the globals and 37 pairs: stops at slot 74
    model.SetFaults(f);
    ASSERT_EQ(s.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    int done = 0, stalled = 0;
    QObject::connect(&s.Transfers(), &Transfers::getAllFinished, [&] { ++done; });
    QObject::connect(&s.Transfers(), &Transfers::getAllStalled, [&] { ++stalled; });
    ASSERT_TRUE(s.Transfers().StartGetAll());
    ASSERT_TRUE(test::RunUntil([&] { return stalled > 0; }));
    const SlotStates& states = s.Transfers().States();
    EXPECT_EQ(states.State(9), SlotState::Received);
    EXPECT_EQ(states.State(10), SlotState::ReceivedChanged);
    EXPECT_EQ(states.State(73), SlotState::ReceivedChanged);
    EXPECT_EQ(states.State(74), SlotState::Missing);
    EXPECT_EQ(states.State(205), SlotState::Missing);
    EXPECT_EQ(states.Summary(), "74 received, 64 differed from the library, 326 missing");

    model.SetFaults({});
    const std::size_t asked = model.Received().size();
    ASSERT_TRUE(then == Then::Resume ? s.Transfers().ResumeGetAll() : s.Transfers().StartGetMissing());
    ASSERT_TRUE(test::RunUntil([&] { return done > 0 || stalled > 1; }));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(model.Received().size(), asked + 163);  // the missing pairs and nothing else
    EXPECT_EQ(states.State(9), SlotState::Received);
    EXPECT_EQ(states.State(205), SlotState::Received);
    EXPECT_EQ(states.State(399), SlotState::ReceivedChanged);
    EXPECT_EQ(states.Summary(), "400 received, 380 differed from the library");
    EXPECT_EQ(s.Transfers().StartGetMissing().error, "Get Missing: no program is missing");
  }
}

TEST_F(SessionTest, GetMissingAsksOnlyForThePairsThatHoldAMissingProgram) {
  SlotStates& states = session.Transfers().States();
  states.Set(11, SlotState::Missing);
  states.Set(300, SlotState::Missing);
  ASSERT_TRUE(session.Transfers().StartGetMissing());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(synth.Model().Received(),
            (std::vector<Bytes>{ProgramPairRequestMessage(10, 1, Flavour::AStation), ProgramPairRequestMessage(0, 4, Flavour::AStation)}));
  EXPECT_EQ(states.Count(SlotState::Missing), 0);
  EXPECT_TRUE(SlotsMatchSynth(10, 12));
  EXPECT_TRUE(SlotsMatchSynth(300, 302));
}

// Whoever hears a Get All end may act at once: the run is over, the last pair is in the library
// and everyone has heard it arrive, and the editor holds the synthesizer's first program, also
// when that pair came last.
TEST_F(SessionTest, AGetAllEndsOnceWhatItReadIsInPlace) {
  const struct {
    const char* what;
    bool missingOnly;
    int lastPair;
    int pairs;
  } cases[] = {
      {"Get All", false, 398, 200},
      {"Get Missing of the first pair", true, 0, 1},
  };
  Transfers& t = session.Transfers();
  int pairsHeard = 0;
  QObject::connect(&session.Dispatcher(), &Dispatcher::pairArrived, [&] { ++pairsHeard; });
  using InPlace = std::tuple<bool, bool, bool, int>;  // over, last pair held, editor filled, pairs heard
  std::vector<InPlace> atEnd, atFinished;
  int lastPair = 0;
  const auto inPlace = [&] {
    const AStation& first = synth.Model().Programs()[0];
    return InPlace{t.Running() == BulkTransfer::None, SlotsMatchSynth(lastPair, lastPair + 2),
                   session.Library().ProgramBuffer().params == first.params && session.Library().Origin().slot == 0,
                   pairsHeard};
  };
  bool running = false;
  QObject::connect(&t, &Transfers::stateChanged, [&] {
    if (std::exchange(running, t.Running() == BulkTransfer::GetAll)) atEnd.push_back(inPlace());
  });
  QObject::connect(&t, &Transfers::getAllFinished, [&] { atFinished.push_back(inPlace()); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Another first program than the editor shows, so that filling it changes it.
    AStation& first = synth.Model().Programs()[0];
    first.params[0] = static_cast<Byte>((first.params[0] + 1) % 128);
    atEnd.clear();
    atFinished.clear();
    pairsHeard = 0;
    lastPair = c.lastPair;
    finished = 0;
    if (c.missingOnly) {
      t.States().Set(0, SlotState::Missing);
      ASSERT_TRUE(t.StartGetMissing());
    } else {
      ASSERT_TRUE(t.StartGetAll());
    }
    ASSERT_TRUE(RunGetAll());
    const InPlace expected{true, true, true, c.pairs};
    EXPECT_EQ(atEnd, std::vector<InPlace>{expected});
    EXPECT_EQ(atFinished, std::vector<InPlace>{expected});
  }
}

TEST_F(SessionTest, AReplyForTheWrongProgramIsKeptButDoesNotMoveTheChain) {
  SynthFaults f;
  f.wrongProgramReply = 11;  // asked for programs 120/121, gets 160/161
  f.wrongProgramOffset = 40;
  synth.Model().SetFaults(f);
  std::vector<bool> heldAt60;
  QObject::connect(&session.Transfers(), &Transfers::progressChanged, [&](int v) {
    if (v == 22) heldAt60.push_back(SlotsMatchSynth(60, 62));
  });
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(heldAt60, std::vector<bool>{true});  // kept where it belongs
  const auto asked = Received(ProgramPairRequest);
  ASSERT_EQ(asked.size(), 201u);
  EXPECT_EQ(asked[10], ProgramPairRequestMessage(20, 1, Flavour::AStation));
  EXPECT_EQ(asked[11], asked[10]);  // asked again after the wrong reply
  EXPECT_EQ(progress[10], 22);       // nothing skipped
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

TEST_F(SessionTest, CutOrCorruptRepliesAreIgnoredAndAskedForAgain) {
  struct Case {
    const char* what;
    SynthFaults faults;
  };
  SynthFaults cut, corrupt, realtime;
  cut.cutReply = 6;  // 60 bytes, F7 last, in answer to programs 110/111
  corrupt.corruptReply = 6;
  corrupt.corruptOffset = 100;
  corrupt.corruptValue = 0xF1;
  realtime.corruptReply = 6;  // a realtime byte is dropped, leaving 269 bytes
  realtime.corruptValue = 0xF8;
  for (const Case& c : {Case{"cut", cut}, Case{"corrupt", corrupt}, Case{"realtime", realtime}}) {
    SCOPED_TRACE(c.what);
    MidiService other{clock};
    Session s(other);
    s.SetFlavour(Flavour::AStation);
    s.Transfers().SetTimings(session.Transfers().Timings());
    other.Emulator(Flavour::AStation).Model().SetFaults(c.faults);
    ASSERT_EQ(s.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    bool done = false;
    QObject::connect(&s.Transfers(), &Transfers::getAllFinished, [&] { done = true; });
    ASSERT_TRUE(s.Transfers().StartGetAll());
    ASSERT_TRUE(test::RunUntil([&] { return done; }));
    // The damaged reply did not move the chain: programs 110/111 were asked for again.
    const auto& asked = other.Emulator(Flavour::AStation).Model().Received();
    ASSERT_EQ(asked.size(), 202u);
    EXPECT_EQ(asked[6], ProgramPairRequestMessage(10, 1, Flavour::AStation));
    EXPECT_EQ(asked[7], asked[6]);
    EXPECT_EQ(s.Library().Slot(10).params, other.Emulator(Flavour::AStation).Model().Programs()[10].params);
  }
}

TEST_F(SessionTest, LostRequestsAreAskedAgainAndGetAllCompletes) {
  SynthFaults f;
  f.ignoredRequests = {0, 8, 9, 120};  // the globals, programs 112/113 twice, later 332/333
  synth.Model().SetFaults(f);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(stalls.isEmpty());
  const auto& received = synth.Model().Received();
  ASSERT_EQ(received.size(), 205u);
  EXPECT_EQ(received[1], received[0]);  // the globals, asked again
  EXPECT_EQ(received[8], ProgramPairRequestMessage(12, 1, Flavour::AStation));
  EXPECT_EQ(received[9], received[8]);
  EXPECT_EQ(received[10], received[8]);
  EXPECT_EQ(received[120], ProgramPairRequestMessage(32, 3, Flavour::AStation));
  EXPECT_EQ(received[121], received[120]);
  EXPECT_EQ(Received(ProgramPairDump).size() + Received(GlobalsDump).size(), 0u);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  EXPECT_EQ(session.Library().Globals(), synth.Model().Globals());
  EXPECT_EQ(progress.size(), 201u);
}

TEST_F(SessionTest, ALateDuplicateReplyMovesNothing) {
  SynthFaults f;
  f.repeatedReply = 20;  // programs 138/139 arrive twice, the second while 140/141 are awaited
  synth.Model().SetFaults(f);
  session.Library().SetSlot(39, synth.Model().Programs()[39]);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  std::vector<int> expected;
  for (int v = 2; v <= 400; v += 2) expected.push_back(v);
  expected.push_back(0);
  EXPECT_EQ(progress, expected);
  EXPECT_EQ(Received(ProgramPairRequest).size(), 200u);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  // The duplicate matches what the first reply stored: it does not hide that program 138 changed.
  EXPECT_EQ(session.Transfers().States().State(38), SlotState::ReceivedChanged);
  EXPECT_EQ(session.Transfers().States().State(39), SlotState::Received);
}

TEST_F(SessionTest, SingleRequestsAreAskedAgainThenReported) {
  struct Case {
    const char* what;
    std::function<Status(Transfers&)> ask;
    std::vector<int> lost;
    QString error;  // empty: the reply arrives
  };
  const QString silent = QStringLiteral(": no reply from the synthesizer after asking 3 times");
  const Case cases[] = {
      {"program, twice lost", [](Transfers& t) { return t.RequestProgram(257); }, {0, 1}, {}},
      {"program, lost", [](Transfers& t) { return t.RequestProgram(257); }, {0, 1, 2}, "Get Program nr" + silent},
      {"current sound, once lost", [](Transfers& t) { return t.RequestCurrentSound(); }, {0}, {}},
      {"globals, lost", [](Transfers& t) { return t.RequestGlobals(); }, {0, 1, 2}, "Get Globals" + silent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MidiService other{clock};
    Session s(other);
    s.SetFlavour(Flavour::AStation);
    s.Transfers().SetTimings(session.Transfers().Timings());
    SynthFaults f;
    f.ignoredRequests = c.lost;
    other.Emulator(Flavour::AStation).Model().SetFaults(f);
    ASSERT_EQ(s.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    QStringList failed;
    int arrived = 0;
    QObject::connect(&s.Transfers(), &Transfers::errorOccurred, [&](const QString& e) { failed << e; });
    for (auto signal : {&Dispatcher::currentSoundArrived, &Dispatcher::globalsArrived}) {
      QObject::connect(&s.Dispatcher(), signal, [&] { ++arrived; });
    }
    QObject::connect(&s.Dispatcher(), &Dispatcher::programArrived, [&] { ++arrived; });
    ASSERT_TRUE(c.ask(s.Transfers()));
    ASSERT_TRUE(test::RunUntil([&] { return arrived > 0 || !failed.isEmpty(); }));
    test::RunFor(250ms);  // nothing more is asked once it has arrived
    const auto& asked = other.Emulator(Flavour::AStation).Model().Received();
    if (c.error.isEmpty()) {
      EXPECT_EQ(arrived, 1);
      EXPECT_TRUE(failed.isEmpty());
      EXPECT_EQ(asked.size(), c.lost.size() + 1);
    } else {
      EXPECT_EQ(failed, QStringList{c.error});
      EXPECT_EQ(asked.size(), 3u);
    }
    for (const Bytes& m : asked) EXPECT_EQ(m, asked[0]);
  }
}

TEST_F(SessionTest, RepliesInPiecesStillComplete) {
  synth.SetPieceSize(37);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

TEST_F(SessionTest, DisconnectInTheMiddleStopsTheChain) {
  QObject::connect(&session.Transfers(), &Transfers::progressChanged, [this](int v) {
    if (v == 20) session.Disconnect();
  });
  ASSERT_TRUE(session.Transfers().StartGetAll());
  test::RunFor(200ms);
  EXPECT_EQ(Received(ProgramPairRequest).size(), 10u);
  EXPECT_EQ(session.Transfers().GetAllStatus(), GetAllState::Stalled);
  EXPECT_TRUE(stalls.isEmpty());
  EXPECT_FALSE(midi.IsInputOpen());
  EXPECT_FALSE(midi.IsOutputOpen());

  // Connected again, the chain resumes from where it stopped.
  ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
  ASSERT_TRUE(session.Transfers().ResumeGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

TEST_F(SessionTest, APortThatVanishesInTheMiddleStopsGetAllWithAnError) {
  synth.SetVanishAfter(1 + 25);
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(stalls, QStringList{"Get All stopped at program 150: Emulated A-Station is gone"});
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(session.Transfers().GetAllStatus(), GetAllState::Stalled);
  EXPECT_FALSE(midi.IsOutputOpen());
  EXPECT_FALSE(midi.IsInputOpen() && midi.IsOutputOpen());
}

// Ports the watch saw go: whatever runs reports the loss in its own words, once, so the window
// need not report it again; with nothing running the window does.
TEST_F(SessionTest, PortsLostUnderATransferAreReportedByIt) {
  const QString gone = QStringLiteral("MIDI input and output \"Emulated A-Station\" are gone");
  synth.SetByteTime(kCableByteTime / 10);
  Library backup;
  QStringList backupReasons;
  const std::vector<std::function<bool()>> starts = {
      [&] { return bool(session.Transfers().StartGetAll()); },
      [&] { return bool(session.Transfers().StartSetAll()); },
      [&] {
        return bool(session.Transfers().StartBackup(backup, BackupOf::Everything, 0,
                                                    [&](const Status& completed) { backupReasons << Reason(completed); }));
      },
  };
  for (std::size_t i = 0; i < starts.size(); ++i) {
    ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    errors.clear();
    stalls.clear();
    backupReasons.clear();
    ASSERT_TRUE(starts[i]()) << i;
    test::RunFor(100ms);
    session.LosePorts(gone);
    const QStringList reports = errors + stalls + backupReasons;
    ASSERT_EQ(reports.size(), 1) << i << ": " << reports.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(reports[0].contains(gone)) << reports[0].toStdString();
    EXPECT_TRUE(session.TransferReportedLoss()) << i;
    EXPECT_FALSE(midi.IsInputOpen() || midi.IsOutputOpen());
  }
  ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
  session.LosePorts(gone);
  EXPECT_FALSE(session.TransferReportedLoss());
}

// Behind a slow MIDI system (43 ms each way) at a tenth of cable time, where waiting for each
// reply before the next request would wait out the latency 200 times.
class SlowSystemTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    synth.SetByteTime(kCableByteTime / 10);
    synth.SetLatency(43ms);
    session.Transfers().SetTimings(TransferTimings{});
    QObject::connect(&session.Transfers(), &Transfers::noticed, [this](const QString& n) { notices << n; });
    QObject::connect(&session.Dispatcher(), &Dispatcher::pairArrived, [this] { ++pairsArrived; });
  }
  void Use(bool askWhileSending, bool busyWhileSending, std::vector<int> ignored = {}) {
    TransferTimings t;
    t.askWhileSending = askWhileSending;
    session.Transfers().SetTimings(t);
    SynthFaults f;
    f.busyWhileSending = busyWhileSending;
    f.ignoredRequests = std::move(ignored);
    synth.Model().SetFaults(f);
  }
  // A store time of 8 ms on both sides, and a library unlike the synthesizer's memory (its
  // parameters `step` times the slot).
  void PrepareSetAll(int step) {
    synth.Model().SetStoreTime(8ms);
    TransferTimings t = session.Transfers().Timings();
    t.storeTime = 8ms;
    session.Transfers().SetTimings(t);
    for (int slot = 0; slot < kProgramCount; ++slot) {
      AStation record = session.Library().Slot(slot);
      record.params.fill(static_cast<Byte>((slot * step) % 128));
      session.Library().SetSlot(slot, record);
    }
  }
  // Runs Get All to its end; the most pair requests the synthesizer had received beyond the
  // pairs that had arrived here.
  int RunGetAllCountingAhead() {
    int most = 0;
    EXPECT_TRUE(test::RunUntil([&] {
      most = std::max(most, static_cast<int>(Received(ProgramPairRequest).size()) - pairsArrived);
      return finished > 0 || !stalls.isEmpty() || !errors.isEmpty();
    }, 60s));
    return most;
  }
  QStringList notices;
  int pairsArrived = 0;
};

TEST_F(SlowSystemTest, GetAllAsksAFewAheadAndNeverWhileTheSynthesizerSends) {
  struct Case {
    const char* what;
    bool askWhileSending, busyWhileSending;
    bool fallsBack;
  };
  const Case cases[] = {
      {"a synthesizer that takes requests while it sends", false, false, false},
      {"a synthesizer busy while it sends", false, true, false},
      {"overlapping, a synthesizer that takes requests while it sends", true, false, false},
      {"overlapping, a synthesizer busy while it sends", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MidiService other{clock};
    Session s(other);
    s.SetFlavour(Flavour::AStation);
    EmulatedSynth& slow = other.Emulator(Flavour::AStation);
    slow.SetByteTime(kCableByteTime / 10);
    slow.SetLatency(43ms);
    TransferTimings t;
    t.askWhileSending = c.askWhileSending;
    s.Transfers().SetTimings(t);
    SynthFaults f;
    f.busyWhileSending = c.busyWhileSending;
    slow.Model().SetFaults(f);
    ASSERT_EQ(s.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    QStringList said, stalled;
    int done = 0, arrived = 0, most = 0;
    QObject::connect(&s.Transfers(), &Transfers::noticed, [&](const QString& n) { said << n; });
    QObject::connect(&s.Transfers(), &Transfers::getAllStalled, [&](const QString& n) { stalled << n; });
    QObject::connect(&s.Transfers(), &Transfers::getAllFinished, [&] { ++done; });
    QObject::connect(&s.Dispatcher(), &Dispatcher::pairArrived, [&] { ++arrived; });
    ASSERT_TRUE(s.Transfers().StartGetAll());
    ASSERT_TRUE(test::RunUntil([&] {
      const auto asked = std::ranges::count_if(slow.Model().Received(),
                                               [](const Bytes& m) { return m[7] == ProgramPairRequest; });
      // Requests the synthesizer dropped are not awaited any more once asked again.
      most = std::max(most, static_cast<int>(asked) - arrived - slow.Model().RequestsDroppedWhileSending());
      return done > 0 || !stalled.isEmpty();
    }, 60s));
    EXPECT_EQ(done, 1);
    for (int slot = 0; slot < kProgramCount; ++slot) {
      ASSERT_EQ(s.Library().Slot(slot).params, slow.Model().Programs()[slot].params) << slot;
    }
    EXPECT_EQ(s.Library().Globals(), slow.Model().Globals());
    EXPECT_GE(most, 2) << "it asked ahead";
    EXPECT_LE(most, static_cast<int>(PairChain::kMostAhead));
    if (c.fallsBack) {
      EXPECT_GT(slow.Model().RequestsDroppedWhileSending(), 0);
      ASSERT_EQ(said.size(), 1);
      EXPECT_TRUE(said[0].startsWith("Get All: replies went missing while asking ahead; the rest is asked for one pair "
                                     "at a time, from program "));
    } else {
      EXPECT_EQ(slow.Model().RequestsDroppedWhileSending(), 0);
      EXPECT_EQ(slow.Model().Received().size(), 201u);  // nothing asked twice
      EXPECT_TRUE(said.isEmpty());
    }
  }
}

TEST_F(SlowSystemTest, ALostRequestIsAskedAgainAndItsLateReplyMatched) {
  Use(false, false, {1 + 10});  // the pair 120/121, while later pairs are asked for already
  ASSERT_TRUE(session.Transfers().StartGetAll());
  RunGetAllCountingAhead();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  const auto asked = Received(ProgramPairRequest);
  ASSERT_EQ(asked.size(), 201u);
  const Bytes lost = ProgramPairRequestMessage(20, 1, Flavour::AStation);
  EXPECT_EQ(asked[10], lost);
  const auto again = std::find(asked.begin() + 11, asked.end(), lost);
  ASSERT_NE(again, asked.end());
  // Asked again once a reply to a later request showed it lost, behind those already asked.
  EXPECT_GT(again - asked.begin(), 11);
  EXPECT_LE(again - asked.begin(), 10 + static_cast<long>(PairChain::kMostAhead));
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_EQ(progress.back(), 0);
  EXPECT_EQ(progress[progress.size() - 2], 400);
}

TEST_F(SlowSystemTest, ASynthesizerThatStaysSilentStopsGetAllWhereTheFirstPairIsMissing) {
  SynthFaults f;
  f.answerLimit = 1 + 37;  // the globals and 37 pairs
  synth.Model().SetFaults(f);
  MidiTime stoppedAt{};
  QObject::connect(&session.Transfers(), &Transfers::getAllStalled, [&] { stoppedAt = clock.Now(); });
  ASSERT_TRUE(session.Transfers().StartGetAll());
  RunGetAllCountingAhead();
  EXPECT_EQ(stalls, QStringList{"Get All stopped at program 174: no reply from the synthesizer after asking 3 times"});
  EXPECT_TRUE(SlotsMatchSynth(0, 74));
  // The requests asked ahead are asked again too, and each repeat keeps our side of the cable
  // busy: the silence that ends the Get All is the synthesizer's alone, the reply timeout from
  // its last byte (a command's --timeout holds however many requests are out).
  const auto silence = stoppedAt - midi.LastInputActivity();
  EXPECT_GE(silence, TransferTimings{}.replyTimeout);
  EXPECT_LT(silence, TransferTimings{}.replyTimeout + 100ms) << std::chrono::duration<double>(silence).count() << " s";
  synth.Model().SetFaults({});
  ASSERT_TRUE(session.Transfers().ResumeGetAll());
  ASSERT_TRUE(test::RunUntil([&] { return finished > 0 || stalls.size() > 1; }, 60s));
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

// The pauses after each dump hold at the synthesizer though dumps are handed over early, and the
// verify reads ahead without a request arriving while the synthesizer sends.
TEST_F(SlowSystemTest, SetAllWithVerifyStoresEveryDumpAndReadsEveryPairBack) {
  Use(false, true);
  PrepareSetAll(5);
  ASSERT_TRUE(session.Transfers().StartSetAll(true));
  ASSERT_TRUE(test::RunUntil([&] { return !verifies.isEmpty() || !errors.isEmpty(); }, 60s));
  EXPECT_EQ(verifies, QStringList{"Verify: all 400 programs match what was sent"});
  EXPECT_EQ(setAllResults, std::vector<bool>{true});
  EXPECT_EQ(synth.Model().DumpsStored(), 200);
  EXPECT_EQ(synth.Model().DumpsDropped(), 0);
  EXPECT_GE(synth.Model().SmallestDumpGap(), std::chrono::nanoseconds(8ms));
  EXPECT_EQ(synth.Model().RequestsDroppedWhileSending(), 0);
  EXPECT_EQ(Received(ProgramPairRequest).size(), 200u);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

// Through a port that places each message at its moment (our JACK output at its frame), nothing
// waits on a timer's rounding or the system's cycles: a request arrives its margin after the
// reply before it ends, a dump the moment the store time before it is over.
TEST_F(SlowSystemTest, APortThatPlacesMessagesKeepsTheSynthesizerBusyToTheMargin) {
  Use(false, true);
  synth.SetPlacementLead(30ms);
  synth.SetLatency(10ms);  // back: three pairs asked ahead outlast it at a tenth of cable time
  // A timer later than the lead (a loaded machine) leaves a few messages behind their moment.
  constexpr long kMostLate = 10;
  ASSERT_TRUE(session.Transfers().StartGetAll());
  RunGetAllCountingAhead();
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  EXPECT_EQ(synth.Model().RequestsDroppedWhileSending(), 0);
  const auto& idle = synth.IdleBeforeRequests();
  ASSERT_EQ(idle.size(), 200u);  // after the globals, every pair
  EXPECT_LE(std::ranges::count_if(idle, [](auto d) { return d > OutgoingQueue::kReplyMargin + 100us; }), kMostLate);

  PrepareSetAll(3);
  ASSERT_TRUE(session.Transfers().StartSetAll());
  ASSERT_TRUE(test::RunUntil([&] { return !setAllResults.empty(); }, 60s));
  EXPECT_EQ(setAllResults, std::vector<bool>{true});
  EXPECT_EQ(synth.Model().DumpsDropped(), 0);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
  const auto& gaps = synth.Model().DumpGaps();
  ASSERT_EQ(gaps.size(), 199u);
  EXPECT_GE(*std::ranges::min_element(gaps), std::chrono::nanoseconds(8ms));
  EXPECT_LE(std::ranges::count_if(gaps, [](auto g) { return g > 8ms + 100us; }), kMostLate);
}

// On the virtual clock a Get All at cable speed behind a slow MIDI system runs the same way
// every time: each pair arrives at the same moment, none sooner than the cable allows.
TEST(VirtualTime, AGetAllRunsTheSameWayEveryTime) {
  const auto run = [] {
    test::VirtualClock clock;
    MidiService midi{clock};
    Session session{midi};
    session.SetFlavour(Flavour::AStation);
    EmulatedSynth& synth = midi.Emulator(Flavour::AStation);
    synth.SetByteTime(kCableByteTime);
    synth.SetLatency(21ms);
    const MidiTime start = clock.Now();
    std::vector<std::pair<MidiClock::duration, int>> steps;
    bool done = false;
    QObject::connect(&session.Transfers(), &Transfers::progressChanged,
                     [&](int programs) { steps.emplace_back(clock.Now() - start, programs); });
    QObject::connect(&session.Transfers(), &Transfers::getAllFinished, [&] { done = true; });
    EXPECT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    EXPECT_TRUE(session.Transfers().StartGetAll());
    EXPECT_TRUE(test::RunUntil([&] { return done; }, 60s));
    return steps;
  };
  const auto first = run();
  ASSERT_EQ(first.size(), 201u);  // each pair, then back to nothing at the end
  ASSERT_EQ(first[199].second, 400);
  // Asked one after the other's reply, the globals and 200 pairs each take their request and
  // their reply on the cable.
  EXPECT_GE(first[199].first, 201 * CableTime(kRequestSize + kPairDumpSize));
  EXPECT_EQ(run(), first);
}

class SetAllTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    for (int s = 0; s < kProgramCount; ++s) {
      AStation record = session.Library().Slot(s);
      record.params.fill(static_cast<Byte>((s * 7) % 128));
      session.Library().SetSlot(s, record);
    }
  }
  // Cable timing and the store time at a tenth of the real ones.
  void UseATenthOfRealTimings() {
    synth.SetByteTime(kCableByteTime / 10);
    synth.Model().SetStoreTime(8ms);
    TransferTimings t = session.Transfers().Timings();
    t.storeTime = 8ms;
    session.Transfers().SetTimings(t);
  }
  // Set All completes, and the synthesizer stored every dump with its whole store time.
  void RunSetAllStoringEveryDump() {
    ASSERT_TRUE(session.Transfers().StartSetAll());
    ASSERT_TRUE(test::RunUntil([&] { return !setAllResults.empty(); }));
    EXPECT_EQ(setAllResults, std::vector<bool>{true});
    EXPECT_EQ(synth.Model().DumpsStored(), 200);
    EXPECT_EQ(synth.Model().DumpsDropped(), 0);
    EXPECT_GE(synth.Model().SmallestDumpGap(), std::chrono::nanoseconds(8ms));
    EXPECT_TRUE(SlotsMatchSynth(0, 400));
  }
};

TEST_F(SetAllTest, StoreTimeEnforcedNoDumpDropped) {
  // A 270-byte dump needs 8.64 ms, more than the 8 ms pause, so a pause counted from the
  // hand-over would lose dumps.
  UseATenthOfRealTimings();
  RunSetAllStoringEveryDump();
  const auto dumps = Received(ProgramPairDump);
  ASSERT_EQ(dumps.size(), 200u);
  const auto& mem = session.Library().Memory();
  EXPECT_EQ(dumps[0], ProgramPairDumpMessage(mem[0], mem[1], 0, 1, Flavour::AStation));
  EXPECT_EQ(dumps[36], ProgramPairDumpMessage(mem[72], mem[73], 72, 1, Flavour::AStation));
  EXPECT_EQ(dumps[49], ProgramPairDumpMessage(mem[98], mem[99], 98, 1, Flavour::AStation));
  EXPECT_EQ(dumps[50], ProgramPairDumpMessage(mem[100], mem[101], 0, 2, Flavour::AStation));
  EXPECT_EQ(dumps[199], ProgramPairDumpMessage(mem[398], mem[399], 98, 4, Flavour::AStation));
  EXPECT_EQ(progress.size(), 201u);
  EXPECT_EQ(progress[199], 398);
  EXPECT_EQ(progress.back(), 0);
}

TEST_F(SetAllTest, ADumpHandedOnLateStillGetsItsWholeStoreTime) {
  // A driver that delivers some dumps late (a JACK cycle that started late): the pause before
  // the next dump counts from when each one really arrived, which the port tells.
  UseATenthOfRealTimings();
  synth.SetLateDeliveries({{0, 6ms}, {1, 20ms}, {57, 7ms}, {199, 5ms}});
  RunSetAllStoringEveryDump();
}

TEST_F(SetAllTest, AFailingPortStopsItWithOneErrorNamingThePair) {
  TransferTimings t = session.Transfers().Timings();
  t.storeTime = 1ms;
  session.Transfers().SetTimings(t);
  synth.SetVanishAfter(5);
  ASSERT_TRUE(session.Transfers().StartSetAll());
  ASSERT_TRUE(test::RunUntil([&] { return !setAllResults.empty(); }));
  test::RunFor(50ms);
  EXPECT_EQ(setAllResults, std::vector<bool>{false});
  EXPECT_EQ(errors, QStringList{"Set All stopped at programs 110 and 111: Emulated A-Station is gone; programs 100–109 were sent"});
  EXPECT_EQ(Received(ProgramPairDump).size(), 5u);
  EXPECT_FALSE((session.Transfers().Running() == BulkTransfer::SetAll));
  EXPECT_TRUE(midi.IsInputOpen());
  EXPECT_FALSE(midi.IsOutputOpen());
  EXPECT_EQ(progress.back(), 0);
}

// A transport that loses messages before the synthesizer or anything listening hears them, as a
// loaded JACK server drops events: what was not heard is sent again, and only what was heard
// counts as sent.
TEST_F(SetAllTest, PairsTheTransportLostAreSentAgainAndCounted) {
  UseATenthOfRealTimings();
  midi.SetLoseEvery(50);
  RunSetAllStoringEveryDump();
  EXPECT_EQ(session.Queue().Repeated(), 4u);  // hand-overs 50, 100, 150 and 200 of 204
  EXPECT_EQ(session.Transfers().States().Summary(), "400 sent");
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SetAllTest, APairNeverHeardStopsItWithNothingCountedAsSent) {
  // Nothing arrives (a frozen MIDI system): the first pair goes out three times, then Set All
  // stops and names it; what the synthesizer holds there is no longer claimed.
  SynthMemory& record = session.Transfers().Synth();
  for (int slot : {0, 1, 2}) record.Received(slot, session.Library().Slot(slot).params.data());
  midi.SetLoseEvery(1);
  ASSERT_TRUE(session.Transfers().StartSetAll());
  ASSERT_TRUE(test::RunUntil([&] { return !setAllResults.empty(); }));
  EXPECT_EQ(setAllResults, std::vector<bool>{false});
  EXPECT_EQ(errors, QStringList{"Set All stopped at programs 100 and 101: the MIDI system did not deliver it "
                                "(sent 3 times, never heard going out)"});
  EXPECT_EQ(session.Queue().Repeated(), 2u);
  EXPECT_EQ(synth.Model().MessagesReceived(), 0);
  EXPECT_EQ(session.Transfers().States().Summary(), "nothing");
  EXPECT_TRUE(session.Queue().IsEmpty());
  EXPECT_FALSE(record.Program(0).Known());
  EXPECT_FALSE(record.Program(1).Known());
  EXPECT_TRUE(record.Program(2).Known());
}

TEST_F(SetAllTest, OnlyADumpStillAwaitedIsSentAgain) {
  UseATenthOfRealTimings();  // a dump is not missed before its cable time has passed
  midi.SetLoseEvery(1);
  session.Transfers().PlayTestNotes(1, 0);  // notes are never repeated
  ASSERT_TRUE(session.Transfers().StartSetAll());
  session.Transfers().Cancel();  // nobody waits for its pair any more
  test::RunFor(300ms);
  EXPECT_EQ(session.Queue().Repeated(), 0u);
  session.Transfers().Synth().Received(SlotOfProgram(250), session.Library().Slot(150).params.data());
  ASSERT_TRUE(session.Transfers().SendProgram(250, session.Library().Slot(0)));
  ASSERT_TRUE(test::RunUntil([&] { return !errors.isEmpty(); }));
  EXPECT_FALSE(session.Transfers().Synth().Program(SlotOfProgram(250)).Known());
  EXPECT_EQ(session.Queue().Repeated(), 2u);
  EXPECT_EQ(errors, QStringList{"Set Program nr: the MIDI system did not deliver it (sent 3 times, never heard going out)"});
  EXPECT_EQ(session.Transfers().States().State(SlotOfProgram(250)), SlotState::None);
}

TEST_F(SetAllTest, APairOnItsWayWhenStoppedIsNoLongerKnownOnTheSynthesizer) {
  // The pair went to the MIDI system and was not heard yet: it may arrive or not, unseen.
  SynthMemory& record = session.Transfers().Synth();
  for (int slot : {0, 1, 2}) record.Received(slot, session.Library().Slot(slot).params.data());
  midi.SetLoseEvery(1);
  ASSERT_TRUE(session.Transfers().StartSetAll());
  session.Transfers().Cancel();
  EXPECT_FALSE(record.Program(0).Known());
  EXPECT_FALSE(record.Program(1).Known());
  EXPECT_TRUE(record.Program(2).Known());
}

TEST_F(SetAllTest, CancelTakesEffectBetweenMessages) {
  QObject::connect(&session.Transfers(), &Transfers::progressChanged, [this](int v) {
    if (v == 4) session.Transfers().Cancel();
  });
  ASSERT_TRUE(session.Transfers().StartSetAll());
  ASSERT_TRUE(test::RunUntil([&] { return !setAllResults.empty(); }));
  test::RunFor(200ms);
  EXPECT_EQ(setAllResults, std::vector<bool>{false});
  EXPECT_EQ(Received(ProgramPairDump).size(), 2u);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SetAllTest, VerifyReadsBackWithoutTouchingTheLibrary) {
  struct Case {
    const char* what;
    std::vector<int> wrong;  // the synthesizer stores these programs wrongly
    QString report;
  };
  const Case cases[] = {
      {"faithful", {}, "Verify: all 400 programs match what was sent"},
      {"one wrong", {318}, "Verify: program 318 differs from what was sent"},
      {"two wrong", {223, 318}, "Verify: programs 223 and 318 differ from what was sent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MidiService other{clock};
    Session s(other);
    s.SetFlavour(Flavour::AStation);
    TransferTimings t = session.Transfers().Timings();
    t.storeTime = 1ms;
    s.Transfers().SetTimings(t);
    s.Library().SetMemory(session.Library().Memory());
    const ProgramMemory sent = s.Library().Memory();
    SynthModel& model = other.Emulator(Flavour::AStation).Model();
    SynthFaults f;
    for (int program : c.wrong) {
      f.wrongStore = program;
      model.SetFaults(f);  // one program per fault: the second is stored wrongly by hand below
    }
    ASSERT_EQ(s.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    QStringList reports, failed;
    std::vector<bool> results;
    QObject::connect(&s.Transfers(), &Transfers::verifyFinished, [&](bool, const QString& r) { reports << r; });
    QObject::connect(&s.Transfers(), &Transfers::errorOccurred, [&](const QString& e) { failed << e; });
    QObject::connect(&s.Transfers(), &Transfers::setAllFinished, [&](bool done) {
      results.push_back(done);
    });
    if (c.wrong.size() == 2) {
      // The first wrong program is spoiled once its pair has been stored.
      QObject::connect(&s.Transfers(), &Transfers::progressChanged, [&](int v) {
        if (v == 200 && s.Transfers().Running() == BulkTransfer::SetAll) model.Programs()[123].params[5] ^= 1;
      });
    }
    ASSERT_TRUE(s.Transfers().StartSetAll(true));
    ASSERT_TRUE(test::RunUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(reports, QStringList{c.report});
    const SlotStates& states = s.Transfers().States();
    EXPECT_EQ(states.Count(SlotState::Differs), static_cast<int>(c.wrong.size()));
    for (int program : c.wrong) EXPECT_EQ(states.State(SlotOfProgram(program)), SlotState::Differs);
    EXPECT_EQ(states.Count(SlotState::Verified), kProgramCount - static_cast<int>(c.wrong.size()));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(model.DumpsStored(), 200);  // nothing written twice
    EXPECT_EQ(model.Received().size(), 400u);
    EXPECT_TRUE(s.Library().Memory() == sent);
  }
}

TEST_F(SessionTest, TestNotesReachTheOutput) {
  session.Transfers().PlayTestNotes(1, 15);
  ASSERT_TRUE(test::RunUntil([&] { return synth.Model().MessagesReceived() == 6; }, 3s));
  EXPECT_EQ(synth.Model().Received()[2], (Bytes{0x9F, 67, 64}));
  EXPECT_EQ(synth.Model().Received()[5], (Bytes{0x9F, 67, 0}));
}

// Exclusive transfers and the one outgoing queue ----------------------------------------------

class ExclusiveTest : public SetAllTest {
 protected:
  void SetUp() override {
    SetAllTest::SetUp();
    // A tenth of cable time and store time: a dump sent too soon after another is dropped.
    synth.SetByteTime(kCableByteTime / 10);
    synth.Model().SetStoreTime(8ms);
    TransferTimings t = session.Transfers().Timings();
    t.storeTime = 8ms;
    session.Transfers().SetTimings(t);
  }
  ProgramMemory SynthPrograms() const { return synth.Model().Programs(); }
};

TEST_F(ExclusiveTest, SetAllSendsTheMemoryAsItWasWhenItStarted) {
  const ProgramMemory snapshot = session.Library().Memory();
  ProgramMemory reordered = snapshot;
  std::reverse(reordered.begin(), reordered.end());
  ProgramMemory loaded{};
  for (AStation& r : loaded) r.params.fill(0x55);
  QObject::connect(&session.Transfers(), &Transfers::progressChanged, [&](int v) {
    if (v == 40) session.Library().SetMemory(reordered);  // Update Sorting
    if (v == 200) session.Library().SetMemory(loaded);    // Load All
  });
  ASSERT_TRUE(session.Transfers().StartSetAll());
  ASSERT_TRUE(test::RunUntil([&] { return !setAllResults.empty(); }));
  EXPECT_EQ(setAllResults, std::vector<bool>{true});
  EXPECT_EQ(synth.Model().DumpsDropped(), 0);
  for (int s = 0; s < kProgramCount; ++s) {
    ASSERT_EQ(SynthPrograms()[s].params, snapshot[s].params) << "slot " << s;
  }
}

TEST_F(ExclusiveTest, WhileABulkTransferRunsEverythingElseIsRefusedWithAReason) {
  ASSERT_TRUE(session.Transfers().StartSetAll());
  Transfers& t = session.Transfers();
  const AStation record = session.Library().Slot(0);
  EXPECT_EQ(t.SendProgram(150, record).error, "Set Program nr has to wait: Set All is running");
  EXPECT_EQ(t.SendCurrentSound(record).error, "Set Curr Sound has to wait: Set All is running");
  EXPECT_EQ(t.StartGetAll().error, "Get All has to wait: Set All is running");
  EXPECT_EQ(t.StartSetAll().error, "Set All has to wait: Set All is running");
  EXPECT_FALSE(t.BusyReason().isEmpty());
  t.Cancel();
  EXPECT_TRUE(t.BusyReason().isEmpty());
  ASSERT_TRUE(t.StartGetAll());
  EXPECT_EQ(t.StartSetAll().error, "Set All has to wait: Get All is running");
  EXPECT_EQ(t.RequestProgram(150).error, "Get Program nr has to wait: Get All is running");
}

TEST_F(ExclusiveTest, SingleSendsInARowAllArrive) {
  Transfers& t = session.Transfers();
  for (int n : {150, 151, 152}) ASSERT_TRUE(t.SendProgram(n, session.Library().Slot(n - 100)));
  ASSERT_TRUE(t.SendGlobals(session.Library().Globals()));
  ASSERT_TRUE(t.SendCurrentSound(session.Library().Slot(7)));
  ASSERT_TRUE(t.SendProgram(160, session.Library().Slot(7)));
  ASSERT_TRUE(test::RunUntil([&] { return synth.Model().DumpsStored() + synth.Model().DumpsDropped() == 6; }));
  EXPECT_EQ(synth.Model().DumpsDropped(), 0);
  EXPECT_EQ(SynthPrograms()[60].params, session.Library().Slot(7).params);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ExclusiveTest, CancelledGetAllKeepsWhatArrivedAndResumes) {
  QObject::connect(&session.Transfers(), &Transfers::progressChanged, [this](int v) {
    if (v == 40) session.Transfers().Cancel();
  });
  ASSERT_TRUE(session.Transfers().StartGetAll());
  ASSERT_TRUE(test::RunUntil([&] { return session.Transfers().GetAllStatus() == GetAllState::Stalled; }));
  test::RunFor(50ms);
  EXPECT_EQ(session.Transfers().GetAllCursor(), 40);
  EXPECT_TRUE(SlotsMatchSynth(0, 40));
  EXPECT_TRUE(stalls.isEmpty());
  // A verified write in between leaves the place to resume from as it was.
  ASSERT_TRUE(session.Transfers().SendProgram(450, session.Library().Slot(350), true));
  EXPECT_EQ(session.Transfers().GetAllCursor(), 40);
  EXPECT_EQ(session.Transfers().GetAllStatus(), GetAllState::Stalled);
  ASSERT_TRUE(test::RunUntil([&] { return !verifies.isEmpty(); }));
  ASSERT_TRUE(session.Transfers().ResumeGetAll());
  ASSERT_TRUE(RunGetAll());
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(SlotsMatchSynth(0, 400));
}

TEST_F(ExclusiveTest, VerifyAfterASingleWrite) {
  struct Case {
    const char* what;
    bool program;  // else the current sound
    int wrongStore;
    QString report;
  };
  const Case cases[] = {
      {"program", true, -1, "Verify: the program matches what was sent"},
      {"program stored wrongly", true, 257, "Verify: program 257 differs from what was sent"},
      {"current sound", false, -1, "Verify: the current sound matches what was sent"},
  };
  Transfers& t = session.Transfers();
  const AStation record = session.Library().Slot(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    verifies.clear();
    SynthFaults f;
    f.wrongStore = c.wrongStore;
    synth.Model().SetFaults(f);
    const ProgramMemory before = session.Library().Memory();
    const std::size_t dumps = Received(c.program ? ProgramDump : CurrentSoundDump).size();
    ASSERT_TRUE(c.program ? t.SendProgram(257, record, true) : t.SendCurrentSound(record, true));
    EXPECT_EQ(t.SendProgram(150, record).error, "Set Program nr has to wait: Verify is running");
    ASSERT_TRUE(test::RunUntil([&] { return !verifies.isEmpty(); }));
    EXPECT_EQ(verifies, QStringList{c.report});
    EXPECT_EQ(Received(c.program ? ProgramDump : CurrentSoundDump).size(), dumps + 1);
    EXPECT_TRUE(session.Library().Memory() == before);
    EXPECT_EQ(t.Running(), BulkTransfer::None);
  }
  EXPECT_EQ(synth.Model().DumpsDropped(), 0);
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SessionTest, DisconnectMidPatternSwitchesOffEveryNote) {
  for (int button = 1; button <= 4; ++button) {
    SCOPED_TRACE(button);
    ASSERT_EQ(session.Connect(kEmulatedAStationPort, kEmulatedAStationPort).error, "");
    const std::size_t before = synth.Model().MessagesReceived();
    session.Transfers().PlayTestNotes(button, 3);
    ASSERT_TRUE(test::RunUntil([&] { return synth.Model().MessagesReceived() > before; }, 3s));
    session.Disconnect();
    test::RunFor(600ms);  // the rest of the pattern must not play
    std::map<Byte, int> sounding;
    bool allNotesOff = false;
    for (std::size_t i = before; i < synth.Model().MessagesReceived(); ++i) {
      const Bytes& m = synth.Model().Received()[i];
      ASSERT_EQ(m.size(), 3u);
      if (m[0] == 0xB3) {  // after the note-offs: all notes off
        allNotesOff = allNotesOff || m[1] == 123;
        continue;
      }
      sounding[m[1]] += (m[0] == 0x93 && m[2] > 0) ? 1 : -1;
    }
    for (const auto& [note, count] : sounding) EXPECT_EQ(count, 0) << "note " << int(note);
    EXPECT_TRUE(allNotesOff);
    EXPECT_EQ(session.Queue().SoundingNotes(), 0u);
  }
}

// The dispatcher on its own -------------------------------------------------------------------

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatcher.SetFlavour(Flavour::AStation);
    QObject::connect(&dispatcher, &Dispatcher::programArrived, [this](int v) { progress.push_back(v); });
    QObject::connect(&library, &Library::bufferChanged, [this] { ++shown; });
    QObject::connect(&library, &Library::globalsChanged, [this] { ++globalsShown; });
    dispatcher.SetSelectedSlotProvider([this] { return selected; });
    AStation buffer = library.ProgramBuffer();
    buffer.category = 5;
    SetProgramName(buffer, "Kept");
    library.SetProgramBuffer(buffer);
    shown = 0;
    sound.params.fill(0x33);
    before = Snapshot();
  }
  void Dispatch(const Bytes& m) { dispatcher.Dispatch(m); }
  struct State {
    ProgramMemory memory;
    AStation buffer;
    GlobalsRecord globals;
    bool operator==(const State&) const = default;
  };
  State Snapshot() const { return {library.Memory(), library.ProgramBuffer(), library.Globals()}; }

  Library library;
  Dispatcher dispatcher{library};
  int selected = -1;
  AStation sound;
  State before;
  std::vector<int> progress;
  int shown = 0, globalsShown = 0;
};

TEST_F(DispatchTest, CurrentSoundGoesIntoTheBufferAndTheSelectedSlot) {
  selected = 17;
  Dispatch(CurrentSoundDumpMessage(sound, Flavour::AStation));
  EXPECT_EQ(library.ProgramBuffer().params, sound.params);
  // The buffer's name described the sound it held: nothing names the one that came.
  EXPECT_EQ(ProgramName(library.ProgramBuffer()), "");
  EXPECT_EQ(library.ProgramBuffer().category, 0);
  EXPECT_EQ(library.Slot(17), library.ProgramBuffer());
  EXPECT_EQ(shown, 1);
  selected = -1;
  sound.params.fill(0x44);
  Dispatch(CurrentSoundDumpMessage(sound, Flavour::AStation));
  EXPECT_EQ(library.ProgramBuffer().params, sound.params);
  EXPECT_NE(library.Slot(17).params, sound.params);
}

TEST_F(DispatchTest, ProgramDumpFillsItsSlotAndTheBuffer) {
  AStation named = library.Slot(105);
  SetProgramName(named, "Slot 105");
  library.SetSlot(105, named);
  Dispatch(ProgramDumpMessage(sound, 205, Flavour::AStation));
  EXPECT_EQ(library.Slot(105).params, sound.params);
  EXPECT_EQ(library.ProgramBuffer(), library.Slot(105));
  EXPECT_EQ(ProgramName(library.ProgramBuffer()), "");
  EXPECT_EQ(progress, std::vector<int>{105});
  EXPECT_EQ(shown, 1);
}

// A name describes a sound: a dump that brings other parameters into a named slot takes the name
// known for exactly those parameters, or none; the same parameters keep the slot as it was. The
// sound replaced is announced so it can be kept with its name.
TEST_F(DispatchTest, NamesFollowTheSounds) {
  AStation known;
  known.params.fill(0x55);
  library.SetNameOfSound([&](const ProgramParams& params) -> std::optional<SoundName> {
    if (params == known.params) return SoundName{"Fat Saw Bass", 7};
    return std::nullopt;
  });
  std::vector<std::string> replaced;
  QObject::connect(&library, &Library::soundReplaced, [&](const AStation& old) { replaced.push_back(ProgramName(old)); });
  std::vector<std::tuple<int, bool, bool>> received;
  QObject::connect(&dispatcher, &Dispatcher::slotReceived,
                   [&](int slot, bool changed, bool renamed) { received.emplace_back(slot, changed, renamed); });
  const struct {
    const char* what;
    std::optional<ProgramParams> arriving;  // none: the parameters the slot holds
    std::string name;
    std::int32_t category;
    bool renamed;
  } cases[] = {
      {"a sound the database knows", known.params, "Fat Saw Bass", 7, true},
      {"a sound nobody named", sound.params, "", 0, true},
      {"the sound the slot held", std::nullopt, "Old Name", 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AStation held = library.Slot(250);
    held.params.fill(0x11);
    SetProgramName(held, "Old Name");
    held.category = 3;
    library.SetSlot(250, held);
    replaced.clear();
    received.clear();
    AStation arriving;
    arriving.params = c.arriving.value_or(held.params);
    Dispatch(ProgramDumpMessage(arriving, 350, Flavour::AStation));
    EXPECT_EQ(library.Slot(250).params, arriving.params);
    EXPECT_EQ(ProgramName(library.Slot(250)), c.name);
    EXPECT_EQ(library.Slot(250).category, c.category);
    EXPECT_EQ(library.Slot(250).reserved, held.reserved);
    EXPECT_EQ(replaced, c.renamed ? std::vector<std::string>{"Old Name"} : std::vector<std::string>{});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], std::make_tuple(250, c.renamed, c.renamed));
  }
}

TEST_F(DispatchTest, PairAndGlobalsDumps) {
  AStation other;
  other.params.fill(0x44);
  Dispatch(ProgramPairDumpMessage(sound, other, 98, 4, Flavour::AStation));
  EXPECT_EQ(library.Slot(398).params, sound.params);
  EXPECT_EQ(library.Slot(399).params, other.params);
  EXPECT_TRUE(progress.empty());  // no Get All runs: nothing is requested or counted
  GlobalsRecord g;
  g.bytes.fill(0x21);
  Dispatch(GlobalsDumpMessage(g, Flavour::AStation));
  EXPECT_EQ(library.Globals(), g);
  EXPECT_EQ(globalsShown, 1);
}

TEST_F(DispatchTest, IgnoresAnythingButWholeDumpsOfSlotsOfThisDevice) {
  selected = 3;
  auto resized = [](Bytes m, std::size_t n) {
    m.resize(n);
    m.back() = kSysExEnd;
    return m;
  };
  auto withByte = [](Bytes m, std::size_t at, Byte v) {
    m[at] = v;
    return m;
  };
  const Bytes current = CurrentSoundDumpMessage(sound, Flavour::AStation);
  const Bytes program = ProgramDumpMessage(sound, 100, Flavour::AStation);
  const Bytes pair = ProgramPairDumpMessage(sound, sound, 0, 1, Flavour::AStation);
  const struct {
    const char* what;
    Bytes message;
  } cases[] = {
      {"current sound 141 bytes", resized(current, 141)},
      {"current sound 143 bytes", resized(current, 143)},
      {"program dump cut to 60", resized(program, 60)},
      {"pair dump cut to 269", resized(pair, 269)},
      {"globals dump 271", resized(GlobalsDumpMessage(GlobalsRecord{}, Flavour::AStation), 271)},
      {"a byte above 127 inside", withByte(program, 50, 0x90)},
      {"program 99", withByte(withByte(program, 11, 0), 12, 99)},
      {"program 500", withByte(withByte(program, 11, 5), 12, 0)},
      {"pair 499/500", withByte(withByte(pair, 11, 4), 12, 99)},
      {"the K-Station's dump", CurrentSoundDumpMessage(sound, Flavour::KStation)},
      {"an echoed request", GlobalsRequestMessage(Flavour::AStation)},
      {"no F7", Bytes(current.begin(), current.end() - 1)},
      {"header only", {0xF0, 0x00, 0x20, 0x29, 0x01, 0x40, 0x7F, 0xF7}},
  };
  for (const auto& c : cases) {
    Dispatch(c.message);
    EXPECT_TRUE(Snapshot() == before) << c.what;
  }
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(progress.empty());
}

// A Get All left unanswered says why when the other model's dumps came meanwhile: the synthesizer
// answers as the other model. Other devices' traffic says nothing.
TEST_F(SessionTest, AGetAllUnansweredNamesTheOtherModelWhoseDumpsCame) {
  struct Case {
    std::optional<Flavour> heard;
    bool named;
  };
  for (const Case c : {Case{Flavour::KStation, true}, Case{Flavour::AStation, false}, Case{std::nullopt, false}}) {
    stalls.clear();
    SynthFaults silent;
    silent.answerLimit = 0;
    synth.Model().SetFaults(silent);
    ASSERT_TRUE(session.Transfers().StartGetAll());
    if (c.heard) {
      // A pair dump as the synthesizer sends it unasked, of one model or the other.
      const AStation& program = synth.Model().Programs()[0];
      session.Dispatcher().Dispatch(ProgramPairDumpMessage(program, program, 0, 1, *c.heard));
    }
    ASSERT_TRUE(RunGetAll());
    ASSERT_EQ(stalls.size(), 1);
    EXPECT_EQ(stalls[0].contains("The synthesizer answers as a K-Station, not as an A-Station: Model... switches the window."),
              c.named)
        << stalls[0].toStdString();
    EXPECT_TRUE(stalls[0].startsWith("Get All stopped at the global settings: ")) << stalls[0].toStdString();
  }
}

}  // namespace
}  // namespace ws
